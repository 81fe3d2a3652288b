// A whole song played headless by the autoplayer: wall time of the run and the worst touchdown-to-beat error.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/headless_run.h"
#include "engine/io/log.h"

namespace {

// The range argument is the song's index; the data directory is the same for each song, and echo
// is off so that log lines do not mix with the results.
void BM_WholeSongHeadless(benchmark::State& state) {
    engine::log::set_echo(false);
    auto dir = std::filesystem::temp_directory_path() / "tumbleroo-bench";
    AppOptions options;
    options.headless = options.autoplay = true;
    options.song = static_cast<int>(state.range(0));
    options.data_dir = dir.string();
    HeadlessRun last;
    for (auto _ : state) {
        // Emptying the directory keeps whatever one run saved from reaching the next; it happens
        // inside the timed loop, so its cost is part of the figure.
        std::filesystem::remove_all(dir);
        last = run_autoplay_headless(options);
    }
    state.counters["song_seconds"] = last.summary.sim_seconds;
    state.counters["max_sync_error_ms"] = last.summary.max_sync_error_ms;
    state.counters["mean_sync_error_ms"] = last.summary.mean_sync_error_ms;
    state.counters["frame_ms"] = 1000.0 / static_cast<double>(options.fps);
    state.counters["won"] = last.summary.result == "win" ? 1 : 0;
}
// DenseRange includes both ends: songs 0 to 7, three runs each.
BENCHMARK(BM_WholeSongHeadless)->DenseRange(0, 7)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
