// The scenes the app can load, registered with the world under their names and build indexes.
#pragma once

namespace engine {
class World;
}

inline constexpr int k_gameplay_build_index = 2;
inline constexpr const char* k_gameplay_scene = "GamePlay";

// Registers every scene built so far: the splash at build index 0, "GamePlay" at build index 2.
void register_scenes(engine::World& world);
