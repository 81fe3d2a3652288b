// Scene registration.
#include "scenes/scenes.h"

#include "engine/core/world.h"
#include "scenes/gameplay_scene.h"

void register_scenes(engine::World& world) {
    world.register_scene({k_gameplay_build_index, k_gameplay_scene, build_gameplay_scene});
}
