// Lights the particle effect of each award star while the star animation plays.
#include "ingame_ui/star_endgame.h"

#include "engine/core/ref_map.h"
#include "engine/core/scene_object.h"

namespace {
void show_effect(const std::vector<engine::SceneObject*>& effects, std::size_t index) {
    if (index < effects.size() && effects[index]) effects[index]->set_active(true);
}
}  // namespace

void star_endgame::remap(const engine::RefMap& map) { map.remap_all(effect_star); }

void star_endgame::Effect1() { show_effect(effect_star, 0); }
void star_endgame::Effect2() { show_effect(effect_star, 1); }
void star_endgame::Effect3() { show_effect(effect_star, 2); }
