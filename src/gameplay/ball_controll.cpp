// The ball's hops: rise and descent timed against the song, the landing test, pickups, fall and finish.
#include "gameplay/ball_controll.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/audio/audio_output.h"
#include "engine/audio/audio_player.h"
#include "engine/core/ref_map.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/tween/tween_api.h"
#include "gameplay/game_manager.h"
#include "gameplay/track_look.h"
#include "gameplay/game_ui.h"
#include "sdk/api/interstitial_ad_control.h"

namespace {

template <std::size_t N>
bool contains(const std::array<int, N>& table, int k) {
    return std::find(table.begin(), table.end(), k) != table.end();
}

}  // namespace

void Ball_Controll::on_create() {
    manager = Game_Manager::Instance();
    if (manager) speed = manager->speednode;
    register_call("Win_Game", [this] { Win_Game(); });
}

void Ball_Controll::remap(const engine::RefMap& map) { map.remap(Tranf); }

void Ball_Controll::on_update() {
    if (manager && manager->gamestate == GameState::Playing) VerticalControl();
}

void Ball_Controll::First() {
    if (!manager || manager->gamestate != GameState::Playing || manager->nodes.empty()) return;
    // Timed from the start tap: the song itself starts after the manager's audio delay, and the second hop,
    // timed against the song, absorbs the difference. The beat is heard the output's latency (the player's
    // offset included) after the song reaches it, and so the first landing comes that much later too.
    const double heard_later = world().has_audio_output() ? world().audio().latency().total() : 0.0;
    start_hop(0, manager->nodes[0].time + heard_later);
}

void Ball_Controll::OnJumpUp() {
    if (!manager || manager->gamestate != GameState::Playing) return;
    const int j = countHop;
    if (j >= static_cast<int>(manager->nodes.size())) {
        // Revived on the last tile: nothing is left to hop to but the finish platform.
        Jump_FINISH();
        return;
    }
    const double now = manager->audio ? manager->audio->time() : 0.0;
    start_hop(j, static_cast<double>(manager->nodes[static_cast<std::size_t>(j)].time) - now);
}

void Ball_Controll::start_hop(int target, double duration) {
    // A song already at or past the beat lands at once: zero-length tweens end in this frame's tween pass,
    // at this same moment, after the touchdown now running (if any) has finished. Other hops round their
    // float duration up (halving a float is exact), so a touchdown never comes before its beat, and by less
    // than a microsecond after it.
    const float t = duration > 0.0 ? std::nextafter(static_cast<float>(duration + engine::k_tween_epsilon),
                                                    std::numeric_limits<float>::infinity())
                                   : 0.0f;
    engine::SceneObject& body = *object();
    isJump = true;
    time2Node = t;
    curZ = manager->nodes[static_cast<std::size_t>(target)].time * static_cast<float>(speed);
    curJump = std::clamp(scaleHeight * t, minHeight, maxHeight);
    engine::tween::move_y(body, curJump, t * 0.5f).set_ease(engine::Ease::OutCirc).on_complete([this] { JumpDown(); });
    m_forward = engine::tween::move_z(body, curZ, t).set_ease(engine::Ease::Linear);
}

void Ball_Controll::JumpDown() {
    ++countHop;
    isJump = false;
    engine::tween::move_y(*object(), 0.0f, time2Node * 0.5f)
        .set_ease(engine::Ease::InCirc)
        .on_complete([this] { touch_down(); });
}

bool Ball_Controll::isGrounded() {
    if (isJump) return true;
    return world().physics().raycast(object()->world_position(), glm::vec3(0.0f, -1.0f, 0.0f), 10.0f);
}

void Ball_Controll::touch_down() {
    // The forward move ends together with the descent; settle it so the ray starts over the beat exactly.
    m_forward.kill();
    engine::SceneObject& body = *object();
    glm::vec3 p = body.world_position();
    body.set_world_position(glm::vec3(p.x, p.y, curZ));

    const int count = static_cast<int>(manager->nodes.size());
    const int node = countHop - 1;
    const bool grounded = isGrounded();
    if (touchdown_listener) {
        Touchdown seen;
        seen.node = node;
        seen.song_time = manager->audio ? manager->audio->time() : 0.0;
        seen.beat_time = node >= 0 && node < count ? manager->nodes[static_cast<std::size_t>(node)].time : 0.0f;
        seen.grounded = grounded;
        touchdown_listener(seen);
    }
    if (!grounded) {
        BallFall();
        return;
    }
    if (countHop == count) {
        Jump_FINISH();
        Effect();
        return;
    }
    OnJumpUp();
    Game_UI* ui = Game_UI::Instance();
    if (ui) ui->SetTextScore();
    if (node >= 0 && node < count) {
        if (engine::SceneObject* tile = manager->nodes[static_cast<std::size_t>(node)].hop.get()) {
            if (tile->child_count() > 3) track_look::play_effect(*tile->child(3));
            engine::tween::jump_to(*tile, tile->world_position(), -0.2f, 1, 0.1f);
        }
    }
    Effect();
    if (ui && count > 0) {
        ui->count_barstar = ui->count_barstar + 1.0f / static_cast<float>(count);
        track_look::set_fill(ui->bar_star, ui->count_barstar);
    }
    manager->Next_BG();
}

void Ball_Controll::Effect() {
    const int k = countHop - 1;
    Game_UI* ui = Game_UI::Instance();
    if (contains(manager->star_map, k)) {
        if (engine::SceneObject* s = manager->star.get()) {
            s->child(0)->set_active(false);
            track_look::play_effect(*s->child(1));
            track_look::play_effect(*s->child(2));
        }
        manager->count_star = manager->count_star + 1;
    }
    if (ui) {
        int icon = k == manager->star_map[0] ? 0 : k == manager->star_map[1] ? 1 : k == manager->star_map[2] ? 2 : -1;
        if (icon >= 0 && static_cast<std::size_t>(icon) < ui->list_Starbar.size())
            track_look::show_image(ui->list_Starbar[static_cast<std::size_t>(icon)]);
    }
    if (contains(manager->dimond_map, k)) {
        if (engine::SceneObject* d = manager->diamond.get()) {
            d->child(0)->set_active(false);
            d->child(1)->set_active(false);
            track_look::play_effect(*d->child(2));
        }
        manager->count_dimond = manager->count_dimond + 1;
    }
}

void Ball_Controll::BallFall() {
    manager->gamestate = GameState::End;
    manager->StopSong();
    engine::tween::move_y(*object(), -5.0f, 1.0f).on_complete([this] {
        manager->Active_ChildBall(false);
        if (Game_UI* ui = Game_UI::Instance()) ui->Show_Revival();
    });
}

void Ball_Controll::Jump_FINISH() {
    engine::SceneObject* finish = manager->hopFinish.get();
    const glm::vec3 at = finish ? finish->world_position() : object()->world_position();
    m_finish_point = glm::vec3(at.x, 0.0f, at.z);
    manager->gamestate = GameState::Win;
    engine::tween::jump_to(*object(), m_finish_point, 5.0f, 1, 1.0f).on_complete([this] {
        JumpLoop();
        if (engine::SceneObject* platform = manager->hopFinish.get()) {
            if (platform->child_count() > 2) {
                track_look::play_effect(*platform->child(1));
                track_look::play_effect(*platform->child(2));
            }
        }
        invoke("Win_Game", 3.0f);
    });
}

void Ball_Controll::JumpLoop() {
    if (manager->gamestate != GameState::Win) return;
    engine::tween::jump_to(*object(), m_finish_point, 4.0f, 1, 1.0f).on_complete([this] { JumpLoop(); });
}

void Ball_Controll::Win_Game() {
    if (manager->interAdControl) manager->interAdControl->showAds("game_over");
    object()->set_active(false);
    if (Game_UI* ui = Game_UI::Instance(); ui && ui->pn_endgame) ui->pn_endgame->set_active(true);
    manager->Active_ChildBall(false);
    manager->gamestate = GameState::Ready;
}
