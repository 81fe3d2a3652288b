// Tile colours follow the colour scheme.
#include "gameplay/tiles.h"

#include "engine/core/ref_map.h"
#include "gameplay/game_manager.h"
#include "gameplay/track_look.h"

// Reads the manager's count_bg and gives both renderers the matching material, keeping the old one
// when the index has none.
void Tiles::on_update() {
    Game_Manager* manager = Game_Manager::Instance();
    if (!manager) return;
    const auto i = static_cast<std::size_t>(manager->count_bg);
    if (i >= materials.size()) return;
    track_look::set_material(firts_tile1, materials[i]);
    track_look::set_material(firts_tile2, materials[i]);
}

// A copied tile must colour its own renderers, not the template's.
void Tiles::remap(const engine::RefMap& map) {
    map.remap(firts_tile1);
    map.remap(firts_tile2);
}
