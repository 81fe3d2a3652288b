// The manager's run flow: creation, showing the play area, reset, start, resume, revival and the song.
#include "gameplay/game_manager.h"

#include <algorithm>

#include "gameplay/ball_controll.h"
#include "engine/audio/audio_player.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/io/log.h"
#include "engine/tween/tween.h"
#include "gameplay/pool_manager.h"
#include "gameplay/game_ui.h"
#include "menu/controll_menu.h"
#include "sdk/api/interstitial_ad_control.h"

void Game_Manager::on_create() {
    interAdControl = std::make_shared<SDK::Api::InterstitialAdControl>();
    interAdControl->setAdListener();
    world().time.target_frame_rate = 50;
    audio = object()->get_component<engine::AudioPlayer>();
    list_posx_revival.clear();
    if (ball) cachePosBall = ball->object()->world_position();
    register_call("PlaySound", [this] { PlaySound(); });
}

void Game_Manager::on_enable() {
    interAdControl->loadAds("game_over");
    Restar_GamePlay();
}

void Game_Manager::Restar_GamePlay() {
    if (ControllMenu::Instance && ControllMenu::Instance->LoadingGame)
        ControllMenu::Instance->LoadingGame->set_active(false);
    if (Node_Template) PoolManager::Instance()->DestroyAllObject(*Node_Template);
    Reset_Map();
    ReadFileToArray();
    ReadSong();
}

void Game_Manager::on_update() {
    if (gamestate != GameState::Playing || node_cr >= static_cast<int>(nodes.size()) || !ball) return;
    // The beat two places behind the next one to place; while fewer than two tiles stand (a first beat far
    // down the track), the first beat stands in, so the test never reads before the start of the map.
    const int behind = std::max(node_cr - 2, 0);
    if (ball->object()->world_position().z + 20.0f > nodes[behind].time * static_cast<float>(speednode)) Init_node();
}

void Game_Manager::Reset_Map() {
    RanRom_FirtBG();
    if (hopFinish) hopFinish->set_active(false);
    Active_ChildBall(true);
    cancel_invoke("PlaySound");
    if (ball) {
        engine::SceneObject* body = ball->object();
        body->set_active(true);
        // A bounce on the finish platform or a fall may still be under way, or the results still due: none
        // of it may reach into the new run.
        world().tweens().kill_all(*body);
        ball->cancel_invoke("Win_Game");
        body->set_world_position(cachePosBall);
    }
    node_cr = 0;
    // Entry k must stay tile k's offset for revival. The results screen empties the list on its way to a
    // reset; a reset reached any other way (leaving a song that failed to load) must not shift it either.
    list_posx_revival.clear();
    count_dimond = 0;
    count_star = 0;
    if (first_note) first_note->set_active(true);
    if (ball) ball->countHop = 0;
    gamestate = GameState::Ready;
    if (Game_UI* ui = Game_UI::Instance()) {
        if (ui->pn_taptostart) ui->pn_taptostart->set_active(true);
        ui->reset_barstar();
    }
}

void Game_Manager::ReadyGame() {
    if (!IsSongReady()) {
        // The tap-to-start handler checks this first; a start without a track or a clip would hop into
        // nothing, so the panel comes back and the tap is ignored.
        engine::log::warning("Game_Manager: start tap before the song has loaded; ignored");
        if (Game_UI* ui = Game_UI::Instance(); ui && ui->pn_taptostart) ui->pn_taptostart->set_active(true);
        return;
    }
    gamestate = GameState::Playing;
    invoke("PlaySound", delayAudio);
    if (ball) ball->First();
}

void Game_Manager::Continue_Playing() {
    gamestate = GameState::Playing;
    if (ball) ball->OnJumpUp();
    if (audio) audio->resume();
    if (node_cr < static_cast<int>(nodes.size())) Init_node();
}

void Game_Manager::Init_Revival() {
    if (!ball) return;
    const int k = ball->countHop - 1;
    if (k < 0 || k >= static_cast<int>(nodes.size()) || k >= static_cast<int>(list_posx_revival.size())) {
        engine::log::error("Game_Manager: no tile to revive on (countHop " + std::to_string(ball->countHop) + ")");
        return;
    }
    engine::SceneObject* body = ball->object();
    world().tweens().kill_all(*body);
    body->set_world_position(
        glm::vec3(list_posx_revival[static_cast<std::size_t>(k)], 0.0f,
                  nodes[static_cast<std::size_t>(k)].time * static_cast<float>(speednode)));
    Active_ChildBall(true);
    gamestate = GameState::Ready;
    if (Game_UI* ui = Game_UI::Instance()) {
        ui->revival = true;
        if (ui->pn_taptostart) ui->pn_taptostart->set_active(true);
    }
}

void Game_Manager::PlaySound() {
    if (audio) audio->play();
}

void Game_Manager::StopSong() {
    // A song still waiting for its start (a fall before the audio delay ran out) stays silent too.
    cancel_invoke("PlaySound");
    if (audio) audio->pause();
}

void Game_Manager::Active_ChildBall(bool active) {
    if (!ball) return;
    engine::SceneObject* body = ball->object();
    for (std::size_t i = 0; i < 2 && i < body->child_count(); ++i) body->child(i)->set_active(active);
}
