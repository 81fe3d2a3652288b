// A song of a million beats (a millisecond apart, over silence of its length): time from opening the play
// screen until the track is ready, and the process's peak memory with it loaded.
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
    for (int i = 0; i < k_beats; ++i) map.write(line, std::snprintf(line, sizeof line, "%d.%03d\n", 1 + i / 1000, i % 1000));
    // Silent MPEG-1 Layer III frames (32 kHz, 32 kbit/s, mono) of all-zero side information.
    std::string frame(144, '\0');
    frame[0] = '\xFF', frame[1] = '\xFB', frame[2] = '\x18', frame[3] = '\xC0';
    std::ofstream audio(dir / (nameid + ".mp3"), std::ios::binary);
    for (int i = 0; i < static_cast<int>(1002.0 * 32000.0 / 1152.0) + 1; ++i) audio << frame;
    return dir;
}

void BM_OpenAMillionBeatSong(benchmark::State& state) {
    engine::log::set_echo(false);
    engine::set_streaming_assets_path(write_song().string());
    engine::Prefs store;
    engine::set_prefs(&store);
    std::unique_ptr<engine::HeadlessBackend> hb;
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
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    engine::set_prefs(nullptr);
    engine::set_streaming_assets_path("");
}
BENCHMARK(BM_OpenAMillionBeatSong)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
