// The directional light's world direction and lookup.
#include "engine/render/light.h"

#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace engine {

// Turns the light's local direction by its object's rotation into a unit vector, and looks up the
// current world's active light.
glm::vec3 Light::direction() const {
    const glm::vec3 d = object() ? object()->world_rotation() * local_direction : local_direction;
    const float len = glm::length(d);
    // A zero vector cannot be normalised; it reads as straight down.
    return len > 0.0f ? d / len : glm::vec3(0.0f, -1.0f, 0.0f);
}

Light* Light::main() {
    World* w = World::find_current();
    return w ? w->find_active_component<Light>() : nullptr;
}

}  // namespace engine
