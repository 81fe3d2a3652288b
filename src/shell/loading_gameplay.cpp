// The loading screen's count, the check of the song to play, and bringing up the play area.
#include "shell/loading_gameplay.h"

#include <string>

#include "data/database.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/io/asset_loader.h"
#include "engine/io/log.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "data/beat_map.h"
#include "data/read_data_song.h"
#include "gameplay/game_manager.h"
#include "menu/controll_menu.h"
#include "common/scene_names.h"

// Showing the object starts two things side by side: check_song() asks for the song's beat map and
// audio, and time_next() moves the bar and percentage. The routine waits before it first touches
// count, so resetting count after starting it is early enough. When the bar is full and both reads
// are done, song_is_playable() decides: NexT_GamePlay() swaps the menu for the play area, or the
// menu gets a message and its earlier song back. LoadGameplay only passes messages to the menu's
// panel.
void Loading_GamePLay::on_enable() {
    if (img_load) img_load->fill_amount = 0.0f;
    if (txt_load) txt_load->set_text("0%");
    check_song();
    start_routine(time_next(), "time_next");
    count = 0;
}

// Drops the requests of an earlier showing first, so an unknown song or an absent database leaves
// both null, which song_is_playable() reports as not in the catalogue.
void Loading_GamePLay::check_song() {
    m_map.reset();
    m_audio.reset();
    database* db = database::Instance.get();
    const baseSong* song = db ? db->find_song(db->dataConfig.lastSongPlay) : nullptr;
    // Kept even when the song is not found, because time_next() hands this number back to the menu
    // on failure.
    m_song = db ? db->dataConfig.lastSongPlay : -1;
    if (!song) return;
    if (txt_song) txt_song->set_text(song->nameSong);
    if (ControllMenu* menu = ControllMenu::Instance.get(); menu && img_disc)
        img_disc->sprite = menu->disc_picture(db->dataConfig.lastSongPlay);
    m_map = engine::asset_loader().load_text(ReadDataSong::song_file(song->Nameid + ".txt"));
    m_audio = engine::asset_loader().load_audio_clip(ReadDataSong::song_file(song->Nameid + ".mp3"));
}

// Meant for finished requests: time_next() calls it after its wait. The null test comes first
// because the later tests dereference both pointers.
bool Loading_GamePLay::song_is_playable() const {
    if (!m_map || !m_audio) {
        engine::log::error("Song load fail! the song to play is not in the catalogue");
        return false;
    }
    if (!m_map->ok()) {
        engine::log::error("Song load fail! " + m_map->url() + ": " + m_map->error());
        return false;
    }
    // A trial parse: the map lives only inside this if, and just its ok() and error count here.
    if (BeatMap map = parse_beat_map(m_map->text(), m_map->url()); !map.ok()) {
        engine::log::error("Song load fail! " + map.error);
        return false;
    }
    if (!m_audio->ok() || !m_audio->audio_clip()) {
        engine::log::error("Song load fail! " + m_audio->url() + ": " +
                           (m_audio->error().empty() ? std::string("no audio in the file") : m_audio->error()));
        return false;
    }
    return true;
}

engine::Routine Loading_GamePLay::time_next() {
    for (int step = 0; step < k_steps; ++step) {
        co_await engine::wait_seconds(k_step_seconds);
        if (img_load) img_load->fill_amount += 0.05f;
        count += 5;
        if (txt_load) txt_load->set_text(std::to_string(count) + "%");
        // Twenty additions of 0.05f need not land exactly on 1.0, so the step limit ends the loop
        // as well.
        if (img_load ? img_load->fill_amount >= 1.0f : count >= 100) break;
    }
    if (txt_load) txt_load->set_text("100%");
    // The wait captures its own references, so the requests stay alive even if the members are
    // reset meanwhile.
    auto map = m_map;
    auto audio = m_audio;
    if (map && audio && !(map->is_done() && audio->is_done()))
        co_await engine::wait_until([map, audio] { return map->is_done() && audio->is_done(); });
    if (!song_is_playable()) {
        // Nothing has changed yet: the player stays in the menu with the message, and the menu goes back to the
        // song it had before, its music playing again.
        ControllMenu* menu = ControllMenu::Instance.get();
        if (LoadGameplay* messages = LoadGameplay::Instance.get()) {
            messages->LoadFail();
        } else if (menu) {
            menu->show_message("Song load fail!");
        }
        if (menu) menu->song_failed_to_load(m_song);
        // Comes last because hiding this object stops its count, which is this routine.
        object()->set_active(false);
        co_return;
    }
    m_map.reset();
    m_audio.reset();
    NexT_GamePlay();
}

void Loading_GamePLay::NexT_GamePlay() {
    // The flag lives for the process, but a new app run in the same process (a test) starts without a play
    // scene: only a play scene that is loaded now can be shown again.
    if (isLoading && world().find_scene(k_gameplay_scene)) {
        if (Game_Manager* manager = Game_Manager::Instance(); manager && manager->GamePlay)
            manager->GamePlay->set_active(true);
    } else {
        isLoading = true;
        world().load_scene(k_gameplay_scene);
    }
    if (Scene_menu) Scene_menu->set_active(false);
    if (ControllMenu* menu = ControllMenu::Instance.get(); menu && menu->BG) menu->BG->set_active(false);
}

// Clears Instance only if it still points here, so a newer object that has taken the place stays
// registered.
void LoadGameplay::on_destroy() {
    if (Instance.get() == this) Instance = nullptr;
}

void LoadGameplay::MessengerError() {
    if (ControllMenu* menu = ControllMenu::Instance.get()) menu->show_message("Internet connection error!");
}

void LoadGameplay::LoadFail() {
    if (ControllMenu* menu = ControllMenu::Instance.get()) menu->show_message("Song load fail!");
}
