// The pause panel of the play screen.
#include "gameplay/pause_game.h"

#include "engine/audio/audio_player.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "gameplay/game_manager.h"
#include "gameplay/game_ui.h"

namespace {
// Holds and releases a run. Pause stores the time scale and whether the song was playing, and
// Resume puts both back; hiding the play area and leaving for the menu also go through Resume, so
// game time is not left at zero. Losing focus only shows the panel, tracked by its own flag.
bool shown(const engine::SceneObject* o) { return o && o->active_in_hierarchy(); }
}  // namespace

// A newer panel may have taken over Instance, so only the current holder clears it.
void PauseGame::on_destroy() {
    if (Instance.get() == this) Instance = nullptr;
}

void PauseGame::on_disable() {
    // The play area went (the menu took over): nothing stays held.
    if (m_paused) Resume();
}

bool PauseGame::can_pause() const {
    Game_Manager* manager = Game_Manager::Instance();
    Game_UI* ui = Game_UI::Instance();
    if (!manager || !shown(manager->GamePlay)) return false;
    return manager->gamestate == GameState::Playing || (ui && shown(ui->pn_revival));
}

void PauseGame::on_update() {
    const engine::Input& in = world().input;
    if (!in.key_down(engine::Key::Escape) && !in.key_down(engine::Key::P)) return;
    // Resuming skips can_pause, so the key releases a held run in whatever state it is.
    if (m_paused) {
        Resume();
    } else if (can_pause()) {
        Pause();
    }
}

void PauseGame::on_app_pause(bool paused) {
    // The app itself is held while away; the panel says so, and leaves with the focus loss that brought it.
    if (paused && !m_paused && can_pause()) {
        if (pn_pause) pn_pause->set_active(true);
        m_shown_for_focus_loss = true;
    } else if (!paused && m_shown_for_focus_loss) {
        if (pn_pause && !m_paused) pn_pause->set_active(false);
        m_shown_for_focus_loss = false;
    }
}

void PauseGame::Pause() {
    // A second pass would store the zero scale, and Resume would then restore zero.
    if (m_paused) return;
    m_paused = true;
    // The panel now belongs to a real pause, so regaining focus must not hide it.
    m_shown_for_focus_loss = false;
    engine::World& w = world();
    m_time_scale = w.time.time_scale;
    w.time.time_scale = 0.0f;
    Game_Manager* manager = Game_Manager::Instance();
    // The song may already be silent during the revival offer; Resume must not start it then.
    m_song_was_playing = manager && manager->audio && manager->audio->is_playing();
    if (m_song_was_playing) manager->audio->pause();
    if (pn_pause) pn_pause->set_active(true);
}

void PauseGame::Resume() {
    if (!m_paused) return;
    m_paused = false;
    world().time.time_scale = m_time_scale;
    Game_Manager* manager = Game_Manager::Instance();
    if (m_song_was_playing && manager && manager->audio) manager->audio->resume();
    m_song_was_playing = false;
    if (pn_pause) pn_pause->set_active(false);
}

void PauseGame::BackToMenu() {
    // Comes before stop(), because Resume may set the song going again.
    Resume();
    Game_Manager* manager = Game_Manager::Instance();
    if (manager && manager->audio) manager->audio->stop();
    if (Game_UI* ui = Game_UI::Instance()) {
        ui->stop_all_routines();
        if (ui->pn_revival) ui->pn_revival->set_active(false);
        ui->Back_menu();
    }
}
