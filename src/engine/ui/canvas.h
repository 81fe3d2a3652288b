// The root of a UI: a portrait reference resolution scaled to fit the screen, letterboxed, with a draw order.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/ui/rect.h"

namespace engine {

// How a canvas of `reference` units sits on a screen: `scale` pixels per unit, the canvas's bottom-left
// corner at `origin` pixels, bars on the sides that do not fill.
struct CanvasFit {
    float scale = 1.0f;
    glm::vec2 origin{0.0f};
    glm::vec2 reference{540.0f, 960.0f};

    static CanvasFit fit(glm::vec2 reference, glm::vec2 screen);
    glm::vec2 to_canvas(glm::vec2 screen_px) const { return (screen_px - origin) / scale; }
    glm::vec2 to_screen(glm::vec2 canvas_units) const { return origin + canvas_units * scale; }
    Rect screen_rect() const { return {origin, origin + reference * scale}; }
};

// Every UiRect below this object lays out in the canvas's units: (0,0) bottom-left to reference_resolution.
// Canvases draw in sort_order (higher on top; equal orders in hierarchy order), over the 3D world.
class Canvas : public ComponentOf<Canvas> {
public:
    glm::vec2 reference_resolution{540.0f, 960.0f};
    int sort_order = 0;

    // The fit on the current screen (World::screen).
    CanvasFit fit() const;
    float scale() const { return fit().scale; }
    glm::vec2 screen_to_canvas(glm::vec2 screen_px) const { return fit().to_canvas(screen_px); }
    glm::vec2 canvas_to_screen(glm::vec2 canvas_units) const { return fit().to_screen(canvas_units); }
    Rect rect() const { return {glm::vec2(0.0f), reference_resolution}; }

    // A shown canvas makes sure its world hands taps to the UI.
    void on_enable() override;
};

}  // namespace engine
