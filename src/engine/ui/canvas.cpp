// Fitting the canvas's reference resolution onto the screen.
#include "engine/ui/canvas.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace engine {

// Scales the reference box uniformly by the tighter screen axis and centres it. Both sizes are
// raised to at least 1, so the scale is never a division by zero. A 540x960 reference on 1080x2400
// gets scale min(2, 2.5) = 2 and origin (0, 240).
CanvasFit CanvasFit::fit(glm::vec2 reference, glm::vec2 screen) {
    CanvasFit f;
    f.reference = glm::max(reference, glm::vec2(1.0f));
    screen = glm::max(screen, glm::vec2(1.0f));
    f.scale = std::min(screen.x / f.reference.x, screen.y / f.reference.y);
    f.origin = (screen - f.reference * f.scale) * 0.5f;
    return f;
}

void Canvas::on_enable() { world().ui_events(); }

CanvasFit Canvas::fit() const {
    // With no world at all, the reference stands in for the screen, giving scale 1.
    const World* w = object() && object()->world() ? object()->world() : World::find_current();
    const glm::vec2 screen = w ? glm::vec2(static_cast<float>(w->screen.width), static_cast<float>(w->screen.height))
                               : reference_resolution;
    return CanvasFit::fit(reference_resolution, screen);
}

}  // namespace engine
