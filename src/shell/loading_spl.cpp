// A jump screen to the menu scene.
#include "shell/loading_spl.h"

#include "engine/core/ref_map.h"
#include "engine/core/world.h"

void loadingSpl::on_start() {
    world().time.target_frame_rate = 50;
    world().load_scene(1);
}

void loadingSpl::remap(const engine::RefMap& map) { map.remap(Logo); }
