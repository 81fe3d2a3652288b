// Walking the shown canvases in drawing order.
#include "engine/ui/ui_draw_list.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/scroll_list.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"

namespace engine {

namespace {

void find_canvases(SceneObject& o, std::vector<Canvas*>& out) {
    if (!o.active_self()) return;
    if (auto* c = o.get_component<Canvas>(); c && c->enabled()) out.push_back(c);
    for (auto& child : o.children()) find_canvases(*child, out);
}

struct Walk {
    const CanvasFit& fit;
    int sort_order;
    std::vector<UiDrawItem>& items;
    std::vector<Button*>& buttons;

    // `rows_parent` is the content of the nearest clipping ScrollList above `o`, whose children are its rows.
    void visit(SceneObject& o, const std::optional<Rect>& clip, bool is_root, const SceneObject* rows_parent) {
        if (!o.active_self()) return;
        if (!is_root && o.get_component<Canvas>()) return;  // drawn as a canvas of its own
        std::optional<Rect> child_clip = clip;
        const SceneObject* child_rows_parent = rows_parent;
        auto* r = o.get_component<UiRect>();
        if (r && r->enabled()) {
            const Rect box = r->drawn_rect();
            // A row wholly outside its list's viewport is neither drawn nor hit, nor is anything on it: a long
            // list costs what its visible rows cost.
            if (clip && o.parent() == rows_parent && !overlaps(box, *clip)) return;
            UiDrawItem item;
            item.rect = r;
            if (auto* img = o.get_component<Image>(); img && img->is_drawn()) item.image = img;
            if (auto* txt = o.get_component<Text>(); txt && txt->is_drawn()) item.text = txt;
            item.fit = fit;
            item.canvas_sort_order = sort_order;
            item.box = box;
            item.clip = clip;
            // UI objects turn only about z (the screen's normal): the angle of that turn.
            const glm::quat q = o.world_rotation();
            item.angle = 2.0f * std::atan2(q.z, q.w);
            items.push_back(item);
            if (auto* list = o.get_component<ScrollList>(); list && list->enabled() && list->clip) {
                child_clip = clip ? clip->intersect(item.box) : item.box;
                child_rows_parent = list->content ? list->content : &o;
            }
        }
        if (auto* b = o.get_component<Button>(); b && b->enabled()) buttons.push_back(b);
        for (auto& child : o.children()) visit(*child, child_clip, false, child_rows_parent);
    }

    // Edges included, as taps on them count.
    static bool overlaps(const Rect& a, const Rect& b) {
        return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y;
    }
};

}  // namespace

const std::vector<UiDrawItem>& UiDrawList::build(const World& world) {
    m_canvases.clear();
    m_items.clear();
    m_buttons.clear();
    world.for_each_root([this](SceneObject& root) { find_canvases(root, m_canvases); });
    // Insertion sort: stable, in place, and there are a handful of canvases.
    for (std::size_t i = 1; i < m_canvases.size(); ++i)
        for (std::size_t j = i; j > 0 && m_canvases[j - 1]->sort_order > m_canvases[j]->sort_order; --j)
            std::swap(m_canvases[j - 1], m_canvases[j]);
    for (Canvas* c : m_canvases) {
        const CanvasFit fit = c->fit();
        Walk{fit, c->sort_order, m_items, m_buttons}.visit(*c->object(), std::nullopt, true, nullptr);
    }
    // A button tints its graphic where that is drawn (the last item drawing it).
    for (Button* b : m_buttons)
        for (std::size_t i = m_items.size(); i-- > 0;)
            if (m_items[i].image && m_items[i].image == b->graphic()) {
                m_items[i].image_tint = b->tint();
                break;
            }
    return m_items;
}

std::vector<UiDrawItem> build_ui_draw_list(const World& world) {
    UiDrawList list;
    return list.build(world);
}

}  // namespace engine
