// The scenes the app can load, registered with the world under their names and build indexes.
#pragma once

namespace engine {
class World;
}

inline constexpr int k_menu_build_index = 1;
inline constexpr const char* k_menu_scene = "Menu";
inline constexpr int k_gameplay_build_index = 2;
inline constexpr const char* k_gameplay_scene = "GamePlay";

// Registers every scene built so far: the menu at build index 1, "GamePlay" at build index 2.
void register_scenes(engine::World& world);

// True once the play scene is loaded in this world: only then may the play screen's singletons be asked for
// (asking earlier would make empty ones).
bool gameplay_loaded(const engine::World& world);
