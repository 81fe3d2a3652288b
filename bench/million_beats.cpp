// A song of a million beats (0.4 to 0.6 s apart, as a song's beats come, over silence of its length): time from
// opening the play screen until the ball's first hop after the start, and the process's peak memory with it loaded.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <sys/resource.h>

#include "data/catalogue.h"
#include "data/database.h"
#include "engine/core/world.h"
#include "engine/headless/headless_backend.h"
#include "engine/io/asset_loader.h"
#include "engine/io/log.h"
#include "engine/io/prefs.h"
#include "gameplay/ball_controll.h"
#include "gameplay/game_manager.h"
#include "scenes/gameplay_scene.h"
#include "scenes/scenes.h"

namespace {

constexpr int k_beats = 1'000'000;

// Song 0's files, in a songs folder of our own.
std::filesystem::path write_song() {
    const auto dir = std::filesystem::temp_directory_path() / "tumbleroo-bench-million";
    std::filesystem::create_directories(dir);
    const std::string nameid =
        catalogue::read_songs(catalogue::catalogue_path() + "/" + catalogue::k_songs_file).at(0).Nameid;
    std::ofstream map(dir / (nameid + ".txt"), std::ios::binary);
    char line[32];
    // As a song's beats come: 0.4 to 0.6 s apart (about 5.8 days of song).
    double t = 1.0;
    for (int i = 0; i < k_beats; ++i, t += 0.4 + 0.1 * (i % 3))
        map.write(line, std::snprintf(line, sizeof line, "%.3f\n", t));
    // Silent MPEG-2.5 Layer III frames (8 kHz, 8 kbit/s, mono: 72 bytes for 72 ms) of all-zero side
    // information, the smallest a song of that length can be (about 500 MB).
    std::string frame(72, '\0');
    frame[0] = '\xFF', frame[1] = '\xE3', frame[2] = '\x18', frame[3] = '\xC0';
    std::ofstream audio(dir / (nameid + ".mp3"), std::ios::binary);
    std::string frames;
    for (int i = 0; i < 10'000; ++i) frames += frame;  // written 720 KB at a time
    for (double written = 0.0; written < t + 2.0; written += 10'000 * 0.072) audio << frames;
    return dir;
}

void BM_OpenAMillionBeatSong(benchmark::State& state) {
    engine::log::set_echo(false);
    const std::filesystem::path songs = write_song();
    engine::set_streaming_assets_path(songs.string());
    engine::Prefs store;
    engine::set_prefs(&store);
    std::unique_ptr<engine::HeadlessBackend> hb;
    int first_hop_frames = 0;
    for (auto _ : state) {
        state.PauseTiming();  // taking the last world down is not part of opening this one
        hb.reset();
        hb = std::make_unique<engine::HeadlessBackend>();
        state.ResumeTiming();
        engine::World& w = hb->world();
        w.create_scene("Start");
        w.create_object("database")->add_component<database>();
        register_scenes(w);
        w.load_scene_now(k_gameplay_scene);
        hb->step();
        if (!Game_Manager::Instance() || !Game_Manager::Instance()->IsSongReady() ||
            Game_Manager::Instance()->nodes.size() != static_cast<std::size_t>(k_beats))
            state.SkipWithError("the song did not load");
        // Started as the tap to start starts it, until the ball's first hop lands.
        Game_Manager::Instance()->ReadyGame();
        int frames = 0;
        while (Ball_Controll::Instance()->countHop < 1 && frames < 50 * 10) {
            hb->step();
            ++frames;
        }
        if (Ball_Controll::Instance()->countHop < 1) state.SkipWithError("no first hop within 10 s");
        first_hop_frames = frames;
    }
    state.counters["frames_to_first_hop"] = first_hop_frames;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    engine::set_prefs(nullptr);
    engine::set_streaming_assets_path("");
    hb.reset();
    std::filesystem::remove_all(songs);  // half a gigabyte
}
BENCHMARK(BM_OpenAMillionBeatSong)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
