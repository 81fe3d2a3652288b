// Scene registration.
#include "scenes/scenes.h"

#include "engine/core/world.h"
#include "scenes/gameplay_scene.h"
#include "scenes/splash_scene.h"

void register_scenes(engine::World& world) {
    // Until a menu is built the splash goes on to the play scene.
    world.register_scene({k_splash_build_index, k_splash_scene,
                          [](engine::Scene& scene) { build_splash_scene(scene, k_gameplay_scene); }});
    world.register_scene({k_gameplay_build_index, k_gameplay_scene, build_gameplay_scene});
}
