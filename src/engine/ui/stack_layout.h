// Stacks the shown children of a box from its top down and makes a box as tall as the stack (a list's rows).
#pragma once

#include "engine/core/component.h"

namespace engine {

class SceneObject;

// Every late update (and on layout()): the shown children with a UiRect (not ignoring layout) are placed from
// the top of this object's box down, `spacing` apart, each keeping its own height and horizontal placement;
// then `fit` (this object when null) gets the stack's height, so a list that holds this box scrolls over it.
class StackLayout : public ComponentOf<StackLayout> {
public:
    float spacing = 0.0f;
    float padding_top = 0.0f;
    float padding_bottom = 0.0f;
    SceneObject* fit = nullptr;

    // Height of the stacked children with spacing and padding.
    float stack_height() const;
    void layout();

    void on_late_update() override { layout(); }
    void remap(const RefMap& map) override;
};

}  // namespace engine
