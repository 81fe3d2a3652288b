// The scene's sun: one directional light and the ambient light the renderer lights meshes with.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/render/color.h"

namespace engine {

class Light : public ComponentOf<Light> {
public:
    // The way the light travels, in the object's local space (rotated with the object).
    glm::vec3 local_direction{0.3f, -1.0f, 0.5f};
    Color color = k_white;
    float intensity = 1.0f;
    Color ambient{0.45f, 0.45f, 0.5f, 1.0f};

    // Unit world direction the light travels in.
    glm::vec3 direction() const;
    // The first shown, enabled light of the current world; null when there is none.
    static Light* main();
};

}  // namespace engine
