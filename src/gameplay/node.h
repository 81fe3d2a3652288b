// One beat of the song: its position in the beat map, its time and the tile placed for it.
#pragma once

#include <cstdint>

#include "engine/core/handle.h"
#include "engine/core/scene_object.h"

struct Node {
    std::int32_t index = 0;  // written when the beat's tile is placed
    float time = 0.0f;       // seconds from the start of the song's audio at which the ball lands here
    // The tile placed for this beat; empty until placed. A handle, so a tile destroyed by a scene unload
    // reads as empty instead of dangling.
    engine::Handle<engine::SceneObject> hop;
};
