// The scenes the app can load, registered with the world under their names and build indexes.
#pragma once

#include "common/scene_names.h"

namespace engine {
class World;
}

// Registers every scene: the splash at build index 0, the menu at 1, "GamePlay" at 2.
void register_scenes(engine::World& world);

// True once the play scene is loaded in this world: only then may the play screen's singletons be asked for
// (asking earlier would make empty ones).
bool gameplay_loaded(const engine::World& world);
