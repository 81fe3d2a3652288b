// UI box layout through the parent chain, and its drawn and screen boxes.
#include "engine/ui/ui_rect.h"

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"

namespace engine {

namespace {

// Works out where a UI box lies by going up the object chain. rect() builds on parent_rect(),
// which asks the parent's rect() in turn until a canvas or this default area is met; nothing is
// stored, so a changed anchor shows at the next call. drawn_rect() then adds the scales, and
// screen_rect() the canvas fit.
const glm::vec2 k_default_area{540.0f, 960.0f};

}  // namespace

void UiRect::place(glm::vec2 anchor, glm::vec2 position, glm::vec2 box_size) {
    anchor_min = anchor_max = pivot = anchor;
    anchored_position = position;
    size = box_size;
}

void UiRect::stretch(float inset) {
    anchor_min = glm::vec2(0.0f);
    anchor_max = glm::vec2(1.0f);
    anchored_position = glm::vec2(0.0f);
    size = glm::vec2(-2.0f * inset);
}

Canvas* UiRect::canvas() const {
    for (SceneObject* o = object(); o; o = o->parent())
        if (auto* c = o->get_component<Canvas>()) return c;
    return nullptr;
}

UiRect* UiRect::parent_ui_rect() const {
    if (!object() || object()->get_component<Canvas>()) return nullptr;
    for (SceneObject* o = object()->parent(); o; o = o->parent()) {
        // Tested before the Canvas, so a UiRect on the canvas's own object still counts as a
        // parent.
        if (auto* r = o->get_component<UiRect>()) return r;
        if (o->get_component<Canvas>()) return nullptr;
    }
    return nullptr;
}

Rect UiRect::parent_rect() const {
    if (UiRect* p = parent_ui_rect()) return p->rect();
    if (Canvas* c = canvas()) return c->rect();
    return {glm::vec2(0.0f), k_default_area};
}

Rect UiRect::rect() const {
    const Rect parent = parent_rect();
    const glm::vec2 a0 = parent.min + parent.size() * anchor_min;
    const glm::vec2 a1 = parent.min + parent.size() * anchor_max;
    const glm::vec2 length = (a1 - a0) + size;
    const glm::vec2 pivot_at = a0 + (a1 - a0) * pivot + anchored_position;
    // In a 540 x 960 parent, anchor and pivot (1,1), position (-20,-10) and size (100,50) put the
    // pivot at (520,950) and the box from (420,900) to (520,950).
    const glm::vec2 min = pivot_at - pivot * length;
    return {min, min + length};
}

glm::vec2 UiRect::canvas_pivot() const {
    const Rect r = rect();
    return r.min + r.size() * pivot;
}

// The pivot point moves one for one with anchored_position, so adding the gap closes it.
void UiRect::set_canvas_pivot(glm::vec2 point) { anchored_position += point - canvas_pivot(); }

glm::vec2 UiRect::drawn_point(glm::vec2 p) const {
    for (const UiRect* r = this; r; r = r->parent_ui_rect()) {
        const glm::vec2 scale(r->object()->local_scale().x, r->object()->local_scale().y);
        if (scale != glm::vec2(1.0f)) {
            const glm::vec2 at = r->canvas_pivot();
            // Own box first, then outwards: with scale 2 and the pivot at 100, a point at 110 goes
            // to 120.
            p = at + (p - at) * scale;
        }
    }
    return p;
}

Rect UiRect::drawn_rect() const {
    const Rect r = rect();
    if (!object()) return r;
    const glm::vec2 a = drawn_point(r.min);
    const glm::vec2 b = drawn_point(r.max);
    // A negative scale swaps the corners; min and max put them in order again.
    return {glm::min(a, b), glm::max(a, b)};
}

Rect UiRect::screen_rect() const {
    const Rect d = drawn_rect();
    CanvasFit fit;
    if (Canvas* c = canvas()) {
        fit = c->fit();
    } else {
        const World* w = object() && object()->world() ? object()->world() : World::find_current();
        const glm::vec2 screen =
            w ? glm::vec2(static_cast<float>(w->screen.width), static_cast<float>(w->screen.height)) : k_default_area;
        fit = CanvasFit::fit(k_default_area, screen);
    }
    return {fit.to_screen(d.min), fit.to_screen(d.max)};
}

}  // namespace engine
