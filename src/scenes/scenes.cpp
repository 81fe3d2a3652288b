// Scene registration.
#include "scenes/scenes.h"

#include "engine/core/world.h"
#include "scenes/gameplay_scene.h"
#include "scenes/menu_scene.h"

// Hands the world the build index, name and builder function of the menu and play scenes;
// gameplay_loaded later searches by that same name.
void register_scenes(engine::World& world) {
    world.register_scene({k_menu_build_index, k_menu_scene, build_menu_scene});
    world.register_scene({k_gameplay_build_index, k_gameplay_scene, build_gameplay_scene});
}

bool gameplay_loaded(const engine::World& world) { return world.find_scene(k_gameplay_scene) != nullptr; }
