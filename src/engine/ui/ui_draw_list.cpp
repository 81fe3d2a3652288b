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

// The shown canvases at and below `o` that no shown canvas holds, in hierarchy order, inserted at `at` (moved
// on past them); those below them are found as each is walked.
void find_canvases(SceneObject& o, std::vector<Canvas*>& out, std::size_t& at) {
    if (!o.active_self()) return;
    if (auto* c = o.get_component<Canvas>(); c && c->enabled()) {
        out.insert(out.begin() + static_cast<std::ptrdiff_t>(at++), c);
        return;
    }
    for (auto& child : o.children()) find_canvases(*child, out, at);
}

struct Walk {
    const CanvasFit& fit;
    int sort_order;
    std::vector<UiDrawItem>& items;
    std::vector<Button*>& buttons;
    std::vector<Canvas*>& canvases;  // a canvas met on the way goes in at `canvas_at`, right after its holder's
    std::size_t canvas_at;

    // `rows_of` is the nearest clipping ScrollList above `o`; the children of its content are its rows.
    void visit(SceneObject& o, const std::optional<Rect>& clip, bool is_root, const ScrollList* rows_of) {
        if (!o.active_self()) return;
        if (!is_root && o.get_component<Canvas>()) {  // drawn as a canvas of its own
            find_canvases(o, canvases, canvas_at);
            return;
        }
        std::optional<Rect> child_clip = clip;
        const ScrollList* child_rows_of = rows_of;
        auto* r = o.get_component<UiRect>();
        if (r && r->enabled()) {
            const Rect box = r->drawn_rect();
            // A row wholly outside its list's viewport is neither drawn nor hit, nor is anything on it: a long
            // list costs what its visible rows cost.
            if (clip && rows_of && o.parent() == rows_of->rows_parent() && !overlaps(box, *clip)) return;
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
                child_rows_of = list;
            }
        }
        if (auto* b = o.get_component<Button>(); b && b->enabled()) buttons.push_back(b);
        // The rows the list's last layout stacked far from its viewport are passed over unlooked-at.
        const ScrollList::RowsInView* in_view =
            child_rows_of && &o == child_rows_of->rows_parent() && child_rows_of->rows_in_view().children == o.children().size()
                ? &child_rows_of->rows_in_view()
                : nullptr;
        for (std::size_t i = 0; i < o.children().size(); ++i) {
            SceneObject& child = *o.children()[i];
            if (in_view && (i < in_view->first || i >= in_view->end) && is_stacked_row(child)) continue;
            visit(child, child_clip, false, child_rows_of);
        }
    }

    static bool is_stacked_row(const SceneObject& o) {
        if (!o.active_self()) return false;
        const auto* r = o.get_component<UiRect>();
        return r && !r->ignore_layout;
    }

    // Edges included, as taps on them count.
    static bool overlaps(const Rect& a, const Rect& b) {
        return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y;
    }
};

}  // namespace

const std::vector<UiDrawItem>& UiDrawList::build(const World& world) {
    m_canvases.clear();
    m_walked.clear();
    m_buttons.clear();
    std::size_t at = 0;
    world.for_each_root([&](SceneObject& root) { find_canvases(root, m_canvases, at); });
    // Each canvas is walked once, in hierarchy order; the canvases below it join the list as they are met.
    m_ranges.clear();
    for (std::size_t i = 0; i < m_canvases.size(); ++i) {
        Canvas* c = m_canvases[i];
        const CanvasFit fit = c->fit();
        const std::size_t begin = m_walked.size();
        Walk{fit, c->sort_order, m_walked, m_buttons, m_canvases, i + 1}.visit(*c->object(), std::nullopt, true, nullptr);
        m_ranges.push_back({c->sort_order, begin, m_walked.size()});
    }
    // Then in sort_order, ties in hierarchy order. Insertion sort: stable, in place, and there are a handful.
    for (std::size_t i = 1; i < m_ranges.size(); ++i)
        for (std::size_t j = i; j > 0 && m_ranges[j - 1].sort_order > m_ranges[j].sort_order; --j)
            std::swap(m_ranges[j - 1], m_ranges[j]);
    m_items.clear();
    for (const CanvasRange& r : m_ranges)
        m_items.insert(m_items.end(), m_walked.begin() + static_cast<std::ptrdiff_t>(r.begin),
                       m_walked.begin() + static_cast<std::ptrdiff_t>(r.end));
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
