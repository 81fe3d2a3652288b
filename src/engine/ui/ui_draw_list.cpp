// Walking the shown canvases in drawing order.
#include "engine/ui/ui_draw_list.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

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

    void visit(SceneObject& o, const std::optional<Rect>& clip, bool is_root) {
        if (!o.active_self()) return;
        if (!is_root && o.get_component<Canvas>()) return;  // drawn as a canvas of its own
        std::optional<Rect> child_clip = clip;
        auto* r = o.get_component<UiRect>();
        if (r && r->enabled()) {
            UiDrawItem item;
            item.rect = r;
            if (auto* img = o.get_component<Image>(); img && img->is_drawn()) item.image = img;
            if (auto* txt = o.get_component<Text>(); txt && txt->is_drawn()) item.text = txt;
            item.fit = fit;
            item.canvas_sort_order = sort_order;
            item.box = r->drawn_rect();
            item.clip = clip;
            // UI objects turn only about z (the screen's normal): the angle of that turn.
            const glm::quat q = o.world_rotation();
            item.angle = 2.0f * std::atan2(q.z, q.w);
            items.push_back(item);
            if (auto* list = o.get_component<ScrollList>(); list && list->enabled() && list->clip)
                child_clip = clip ? clip->intersect(item.box) : item.box;
        }
        if (auto* b = o.get_component<Button>(); b && b->enabled()) buttons.push_back(b);
        for (auto& child : o.children()) visit(*child, child_clip, false);
    }
};

}  // namespace

std::vector<UiDrawItem> build_ui_draw_list(const World& world) {
    std::vector<Canvas*> canvases;
    world.for_each_root([&](SceneObject& root) { find_canvases(root, canvases); });
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sort_order < b->sort_order; });

    std::vector<UiDrawItem> items;
    std::vector<Button*> buttons;
    for (Canvas* c : canvases) {
        const CanvasFit fit = c->fit();
        Walk{fit, c->sort_order, items, buttons}.visit(*c->object(), std::nullopt, true);
    }
    std::unordered_map<const Image*, std::size_t> by_image;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i].image) by_image[items[i].image] = i;
    for (Button* b : buttons)
        if (auto it = by_image.find(b->graphic()); it != by_image.end()) items[it->second].image_tint = b->tint();
    return items;
}

}  // namespace engine
