// The splash scene (build index 0): the first scene of the app.
#pragma once

#include <string>

namespace engine {
class Scene;
}

inline constexpr int k_splash_build_index = 0;
inline constexpr const char* k_splash_scene = "Splash";

// The title and logo (with its shine), the privacy label, the hidden no-network popup with its start button,
// the splash controller bound to them, and the log window on an object that outlives the splash.
// `fallback_scene`: the scene the splash goes to when no scene has build index 1 ("" = always index 1).
void build_splash_scene(engine::Scene& scene, const std::string& fallback_scene);
