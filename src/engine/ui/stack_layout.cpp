// Stacking a box's children and sizing the box that holds them.
#include "engine/ui/stack_layout.h"

#include "engine/core/ref_map.h"
#include "engine/core/scene_object.h"
#include "engine/ui/ui_rect.h"

namespace engine {

namespace {

// Picks the children that take part in a stack, sums their heights into a box, then places them
// downward from the top edge. Measuring and placing share this one filter, so the height matches
// the rows; a hidden child leaves no gap.
UiRect* stacked(const SceneObject& child) {
    if (!child.active_self()) return nullptr;
    auto* r = child.get_component<UiRect>();
    return r && !r->ignore_layout ? r : nullptr;
}

}  // namespace

float StackLayout::stack_height() const {
    if (!object()) return 0.0f;
    float height = padding_top + padding_bottom;
    int rows = 0;
    for (auto& child : object()->children()) {
        if (UiRect* r = stacked(*child)) {
            height += r->size.y;
            ++rows;
        }
    }
    // Gaps lie only between rows, so one row or none adds no spacing.
    if (rows > 1) height += spacing * static_cast<float>(rows - 1);
    return height;
}

void StackLayout::layout() {
    if (!object()) return;
    SceneObject* target = fit ? fit : object();
    if (auto* box = target->get_component<UiRect>()) box->size.y = stack_height();
    // Offsets go negative downward: with padding_top 5, spacing 10 and a first row 40 high, the
    // rows sit at -5 and -55.
    float y = -padding_top;
    for (auto& child : object()->children()) {
        UiRect* r = stacked(*child);
        if (!r) continue;
        r->anchor_min.y = r->anchor_max.y = 1.0f;
        r->pivot.y = 1.0f;
        r->anchored_position.y = y;
        y -= r->size.y + spacing;
    }
}

void StackLayout::remap(const RefMap& map) { map.remap(fit); }

}  // namespace engine
