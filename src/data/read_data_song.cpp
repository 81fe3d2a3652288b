// The menu's song audio loads, through the asset loader.
#include "data/read_data_song.h"

#include <exception>
#include <filesystem>
#include <stdexcept>

#include "data/my_songs.h"
#include "engine/audio/audio_player.h"
#include "engine/io/asset_loader.h"
#include "engine/io/log.h"

std::string ReadDataSong::Load_txtMap(const std::string& FileName) { return song_file(FileName + ".txt"); }

std::string ReadDataSong::song_file(const std::string& FileName) {
    const std::string shipped = engine::streaming_assets_path() + "/" + FileName;
    std::error_code ec;
    if (std::filesystem::exists(shipped, ec) || !my_songs::is_plain_name(FileName)) return shipped;
    const std::filesystem::path own = my_songs::folder() / FileName;
    return std::filesystem::exists(own, ec) ? own.string() : shipped;
}

void ReadDataSong::on_create() { Instance = this; }

void ReadDataSong::on_destroy() {
    if (Instance.get() == this) Instance = nullptr;
}

void ReadDataSong::ClipCurrent(const std::string& FileName, engine::AudioPlayer* Aud, bool Isplay) {
    if (Aud) Aud->stop();
    // Only the newest song may reach the player: an older load still under way is dropped, so quick changes
    // of the preview never end on a song that was left behind.
    stop_routine("GetAudioClip");
    start_routine(GetAudioClip(song_file(FileName + ".mp3"), engine::Handle<engine::AudioPlayer>(Aud), Isplay),
                  "GetAudioClip");
}

engine::Routine ReadDataSong::GetAudioClip(std::string url, engine::Handle<engine::AudioPlayer> Aud, bool Isplay) {
    auto request = engine::asset_loader().load_audio_clip(url);
    co_await engine::wait_load(request);
    // Nothing there is "Not Found"; a file that is there but is not audio fails below with its reason.
    if (request->fetched_bytes() == 0) {
        engine::log::warning("Not Found");
        co_return;
    }
    try {
        if (!request->audio_clip()) throw std::runtime_error(request->error());
        if (!Aud) throw std::runtime_error("the audio player is gone");
        Aud->set_clip(request->audio_clip());
        Aud->spatial = true;
        if (Isplay) {
            Aud->play();
        } else {
            Aud->pause();
        }
    } catch (const std::exception& e) {
        engine::log::error(std::string("Data load Failed : ") + e.what());
    }
}
