// The layout box of a UI element: anchors in its parent's box, pivot, position and size, in canvas units.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/ui/rect.h"

namespace engine {

class Canvas;

// The parent box is the nearest UiRect up the object chain, else the nearest Canvas's whole area, else the
// default 540 x 960 area. Anchors are fractions of the parent box (0,0 bottom-left, 1,1 top-right).
// Along an axis where anchor_min == anchor_max the box is `size` long and its pivot sits `anchored_position`
// from the anchor point; where they differ the box spans the anchors plus `size` (negative shrinks) and
// `anchored_position` moves it. The objects' transforms do not move UI boxes; their local_scale (x, y) scales
// what is drawn and hit about each box's pivot (a score pop), see drawn_rect().
class UiRect : public ComponentOf<UiRect> {
public:
    glm::vec2 anchor_min{0.5f};
    glm::vec2 anchor_max{0.5f};
    glm::vec2 pivot{0.5f};              // fraction of the box that anchored_position places
    glm::vec2 anchored_position{0.0f};  // canvas units
    glm::vec2 size{100.0f, 100.0f};     // canvas units
    // Lists and stacks that arrange their children (ScrollList, StackLayout) leave this box where it is: a
    // tab bar that rides over the rows it sits among.
    bool ignore_layout = false;

    // Authoring helpers. place(): one anchor point, the pivot at the same fraction of the box.
    void place(glm::vec2 anchor, glm::vec2 position, glm::vec2 box_size);
    // Fills the parent box, `inset` canvas units in from each edge.
    void stretch(float inset = 0.0f);

    // The laid-out box in canvas units (without scales).
    Rect rect() const;
    // The parent's laid-out box.
    Rect parent_rect() const;
    // The box as drawn and hit: rect() with the local scales of this object and every UI ancestor applied.
    Rect drawn_rect() const;
    // The drawn box in screen pixels, through the canvas fit.
    Rect screen_rect() const;

    // The pivot point in canvas units: the box's "world position" for code that moves UI by position.
    glm::vec2 canvas_pivot() const;
    // Moves the box (through anchored_position) so that its pivot lands on `point` (canvas units).
    void set_canvas_pivot(glm::vec2 point);

    // The nearest Canvas up the chain (this object included); null for a box outside any canvas.
    Canvas* canvas() const;
    // The nearest UiRect above this object; null at the top of a canvas.
    UiRect* parent_ui_rect() const;

private:
    // Maps canvas points of this box's drawn space (scales of this box and its UI ancestors) to canvas units.
    glm::vec2 drawn_point(glm::vec2 layout_point) const;
};

}  // namespace engine
