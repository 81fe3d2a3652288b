// Colours as the renderer and the UI take them: red, green, blue, alpha, each 0 to 1.
#pragma once

#include <glm/glm.hpp>

namespace engine {

using Color = glm::vec4;

inline const Color k_white{1.0f, 1.0f, 1.0f, 1.0f};
inline const Color k_black{0.0f, 0.0f, 0.0f, 1.0f};
inline const Color k_clear{0.0f, 0.0f, 0.0f, 0.0f};

}  // namespace engine
