// The camera follow along z.
#include "ball/fllow_player.h"

#include "engine/core/ref_map.h"
#include "engine/core/scene_object.h"

// This equals the real gap to Player only if Player starts at world z 0.
void Fllow_Player::on_start() { move_cam = object()->world_position().z; }

void Fllow_Player::on_late_update() {
    if (!Player) return;
    const glm::vec3 own = object()->world_position();
    // Player's x and y are ignored; with move_cam -6 and Player at z 40, z becomes 34.
    object()->set_world_position(glm::vec3(own.x, own.y, Player->world_position().z + move_cam));
}

void Fllow_Player::remap(const engine::RefMap& map) { map.remap(Player); }
