// The manager's track builder: tiles, the finish platform, stars, diamonds and the colour schemes.
#include <array>

#include "gameplay/ball_controll.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/platform/random.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_api.h"
#include "gameplay/game_manager.h"
#include "gameplay/pool_manager.h"
#include "gameplay/track_look.h"

namespace {

// Lays out the track in beat order and picks the colour scheme. Init_nodeFirst covers the stretch
// near the ball and leaves node_cr at the next beat without a tile; each Init_node call then
// places that one beat and moves node_cr on. The star and diamond tables must be filled before
// Init_node runs, because it looks its beat up in them. A tile's z grows with beat time multiplied
// by speednode, so spacing follows the song.
const glm::quat k_no_rotation{1.0f, 0.0f, 0.0f, 0.0f};

// x offsets are whole hundredths of a unit; the integer draw excludes its top.
float draw_offset(int min_hundredths, int max_hundredths) {
    // Adding 1 makes the maximum reachable: (-40, 39) calls range(-40, 40) and yields -0.40 to
    // 0.39.
    return static_cast<float>(engine::random().range(min_hundredths, max_hundredths + 1)) * 0.01f;
}

template <std::size_t N>
bool contains(const std::array<int, N>& table, int k) {
    for (int v : table)
        if (v == k) return true;
    return false;
}

}  // namespace

void Game_Manager::Init_nodeFirst() {
    const int count = static_cast<int>(nodes.size());
    const float s = static_cast<float>(speednode);
    const float ball_z = ball ? ball->object()->world_position().z : 0.0f;
    PoolManager* pool = PoolManager::Instance();
    for (int k = 0; k < count; ++k) {
        const float t = nodes[static_cast<std::size_t>(k)].time;
        // With the ball at z 0 and s = 10, beats up to 2.5 s get a tile; the first later one ends
        // the loop and is left to Init_node.
        if (ball_z - t * s < -25.0f) break;
        const bool narrow = k > 0 && k < count - 1 &&
                            static_cast<double>(t) - static_cast<double>(nodes[static_cast<std::size_t>(k - 1)].time) >= -0.3;
        const float x = narrow ? draw_offset(-40, 39) : draw_offset(-120, 119);
        engine::SceneObject* tile = pool->InitObject(*Node_Template, glm::vec3(x, pos_curent.y, pos_curent.z + t * s),
                                                     k_no_rotation);
        world().tweens().kill_all(*tile);  // a reused tile may have been hidden in the middle of its slide
        if (GamePlay) tile->set_parent(GamePlay, true);
        nodes[static_cast<std::size_t>(k)].index = k;
        nodes[static_cast<std::size_t>(k)].hop = tile;
        node_cr = k + 1;
        list_posx_revival.push_back(x);
    }
    if (count > 0) {
        const float last = nodes.back().time;
        // Placed up front, 15 units past the last beat, even when that beat has no tile yet.
        hopFinish = pool->InitObject(*Node_Finish, glm::vec3(0.0f, pos_curent.y, pos_curent.z + last * s + 15.0f),
                                     k_no_rotation);
    }
}

void Game_Manager::Init_Postar() {
    const int l = static_cast<int>(nodes.size());
    // Dividing first rounds down: 100 beats give 33, 66 and 99, the last being the final beat.
    star_map = {l / 3, 2 * (l / 3), l - 1};
}

void Game_Manager::Init_Posdimond() {
    const int l = static_cast<int>(nodes.size());
    // 200 beats give 35, 80, 130 and 190. A short map gives negative entries, such as -5 for 40
    // beats, which match no beat.
    dimond_map = {l / 4 - 15, 2 * (l / 4) - 20, 3 * (l / 4) - 20, l - 10};
}

void Game_Manager::Init_posnextBG() {
    const int l = static_cast<int>(nodes.size());
    // Next_BG compares these with the ball's hop count, not with a beat index.
    count_nextbg = {l / 4, 2 * (l / 4), 3 * (l / 4)};
}

void Game_Manager::Init_node() {
    const int k = node_cr;
    if (k < 0 || k >= static_cast<int>(nodes.size())) return;
    const float s = static_cast<float>(speednode);
    const float t = nodes[static_cast<std::size_t>(k)].time;
    // The first beat has no beat before it (an opening batch that placed nothing): it takes the first
    // tile's range.
    const bool close = k > 0 && static_cast<double>(nodes[static_cast<std::size_t>(k - 1)].time) -
                                        static_cast<double>(t) >= -0.4;
    // Beats at 2.0 s and 2.3 s differ by -0.3, which counts as close, so the sideways offset stays
    // within half a unit.
    const float x = close ? draw_offset(-50, 49) : draw_offset(-120, 119);
    list_posx_revival.push_back(x);
    const float z = (pos_curent.z + t * s) + 20.0f;
    PoolManager* pool = PoolManager::Instance();
    engine::SceneObject* tile = pool->InitObject(*Node_Template, glm::vec3(x, pos_curent.y - 1.0f, z), k_no_rotation);
    _pos = tile;
    nodes[static_cast<std::size_t>(k)].hop = tile;
    if (GamePlay) tile->set_parent(GamePlay, true);
    // Has to precede move_to, or it would cancel the new slide along with any old one.
    world().tweens().kill_all(*tile);
    engine::tween::move_to(*tile, glm::vec3(x, pos_curent.y, z - 20.0f), 0.5f).set_ease(engine::Ease::InQuad);
    nodes[static_cast<std::size_t>(k)].index = k;

    if (contains(star_map, k)) {
        pos_star = glm::vec3(x, 0.3f, t * s);
        engine::SceneObject* placed = pool->InitObject(*Star_Template, pos_star, k_no_rotation);
        star = placed;
        // InitObject shows only the root, so a reused star needs its hidden children shown again.
        placed->child(0)->set_active(true);
        engine::SceneObject* label = placed->child(3);
        label->set_active(true);
        track_look::set_label(*label, k == star_map[0] ? "30%" : k == star_map[1] ? "60%" : "100%");
    }
    // Checked apart from the star, since one beat can carry both: with 120 beats, beat 40 is in
    // both tables.
    if (contains(dimond_map, k)) {
        pos_dimond = glm::vec3(x, 0.0f, t * s);
        engine::SceneObject* placed = pool->InitObject(*dimond_Template, pos_dimond, k_no_rotation);
        diamond = placed;
        placed->child(0)->set_active(true);
        placed->child(1)->set_active(true);
    }
    node_cr = k + 1;
}

void Game_Manager::RanRom_FirtBG() {
    count_bg = engine::random().range(0, 4);
    show_background(count_bg);
    if (static_cast<std::size_t>(count_bg) < materials.size()) {
        track_look::set_material(firts_tile1, materials[static_cast<std::size_t>(count_bg)]);
        track_look::set_material(firts_tile2, materials[static_cast<std::size_t>(count_bg)]);
    }
}

void Game_Manager::Next_BG() {
    const int hops = ball ? ball->countHop : 0;
    // Call once per hop: a second call at the same matching count would advance the scheme again.
    if (!contains(count_nextbg, hops)) return;
    count_bg = count_bg + 1 > 3 ? 0 : count_bg + 1;
    show_background(count_bg);
}

void Game_Manager::show_background(int scheme) {
    // A negative scheme turns into a huge unsigned value and fails the bound, leaving the current
    // picture.
    if (static_cast<std::size_t>(scheme) < sp_bg.size()) track_look::set_sprite(bg, sp_bg[static_cast<std::size_t>(scheme)]);
}
