// The manager's loading routines: the song's beat map and audio, from the songs folder.
#include <algorithm>
#include <vector>

#include <fmt/format.h>

#include "data/database.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_player.h"
#include "engine/io/asset_loader.h"
#include "engine/io/log.h"
#include "data/beat_map.h"
#include "gameplay/game_manager.h"
#include "data/read_data_song.h"
#include "gameplay/pool_manager.h"

namespace {

// A tile lives from where it is placed (20 units ahead of the ball, 25 for the opening batch) until the
// cleanup volume behind the camera hides it; 60 units of track cover that with room to spare.
constexpr float k_tile_lifetime_units = 60.0f;

// The most beats that fall within any stretch of `span` seconds: the tiles shown at once at most.
int most_beats_within(const std::vector<Node>& nodes, double span) {
    int most = 0;
    std::size_t first = 0;
    for (std::size_t last = 0; last < nodes.size(); ++last) {
        while (static_cast<double>(nodes[last].time) - static_cast<double>(nodes[first].time) > span) ++first;
        most = std::max(most, static_cast<int>(last - first + 1));
    }
    return most;
}

}  // namespace

const baseSong* Game_Manager::song_to_play() const {
    database* data = database::Instance.get();
    if (!data) {
        engine::log::error("Game_Manager: no player data holder; no song to load");
        return nullptr;
    }
    const int index = data->dataConfig.lastSongPlay;
    const baseSong* song = data->find_song(index);
    if (!song) engine::log::error(fmt::format("Game_Manager: song {} is not in the song catalogue", index));
    return song;
}

void Game_Manager::song_load_failed(const std::string& reason) {
    m_load_failed = true;
    // The player's message ("Song load fail!") belongs to the menu's message panel; the reason is for us.
    engine::log::error("Song load fail! " + reason);
}

void Game_Manager::ReadFileToArray() {
    // A newer load replaces one still under way, so a slow old map can never build over the new song.
    stop_routine("ReadTextFile");
    m_map_ready = false;
    m_load_failed = false;
    const baseSong* song = song_to_play();
    if (!song) {
        nodes.clear();
        song_load_failed("no song to play");
        return;
    }
    if (song->Nameid.empty()) {  // the catalogue refused its name
        nodes.clear();
        song_load_failed(fmt::format("song {} has no usable file name", song->id));
        return;
    }
    start_routine(ReadTextFile(song->Nameid + ".txt"), "ReadTextFile");
}

void Game_Manager::ReadSong() {
    stop_routine("ReadSoundFile");
    m_audio_ready = false;
    const baseSong* song = song_to_play();
    if (!song || song->Nameid.empty()) return;  // already reported by ReadFileToArray
    start_routine(ReadSoundFile(song->Nameid + ".mp3"), "ReadSoundFile");
}

engine::Routine Game_Manager::ReadTextFile(std::string name) {
    auto request = engine::asset_loader().load_text(ReadDataSong::song_file(name));
    co_await engine::wait_load(request);
    if (!request->ok()) {
        nodes.clear();
        song_load_failed(fmt::format("Beat map {}: {}", name, request->error()));
        co_return;
    }
    BeatMap map = parse_beat_map(request->text(), name);
    if (!map.ok()) {
        nodes.clear();
        song_load_failed(map.error);
        co_return;
    }
    nodes.assign(map.times.size(), Node{});
    for (std::size_t i = 0; i < map.times.size(); ++i) nodes[i].time = map.times[i];
    // Everything play needs is made now, so a frame of play allocates nothing: an offset per tile, the tiles
    // shown at once at most, and a pooled copy of each pickup.
    list_posx_revival.reserve(nodes.size());
    if (PoolManager* pool = PoolManager::Instance()) {
        if (Node_Template && speednode > 0)
            pool->Prewarm(*Node_Template, most_beats_within(nodes, k_tile_lifetime_units / speednode) + 4);
        if (Star_Template) pool->Prewarm(*Star_Template, 1);
        if (dimond_Template) pool->Prewarm(*dimond_Template, 1);
    }
    Init_nodeFirst();
    Init_Postar();
    Init_Posdimond();
    Init_posnextBG();
    m_map_file = name;
    m_map_last_line = map.last_line;
    m_map_ready = true;
    check_map_fits_audio();
}

void Game_Manager::check_map_fits_audio() {
    if (!m_map_ready || !m_audio_ready || m_load_failed || !audio || !audio->clip()) return;
    const std::string problem = check_beats_fit_audio(nodes.back().time, m_map_last_line,
                                                      audio->clip()->length_seconds(), m_map_file);
    if (!problem.empty()) song_load_failed(problem);
}

engine::Routine Game_Manager::ReadSoundFile(std::string name) {
    auto request = engine::asset_loader().load_audio_clip(ReadDataSong::song_file(name));
    co_await engine::wait_load(request);
    if (!request->ok() || !request->audio_clip()) {
        song_load_failed(fmt::format("Song audio {}: {}", name,
                                     request->error().empty() ? std::string("no audio in the file") : request->error()));
        co_return;
    }
    if (audio) {
        // Stopped first so the new clip starts from its beginning, whatever the last run left behind.
        audio->stop();
        audio->set_clip(request->audio_clip());
        audio->spatial = true;
    }
    m_audio_ready = audio != nullptr;
    check_map_fits_audio();
}
