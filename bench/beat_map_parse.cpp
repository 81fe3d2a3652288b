// Parsing beat maps of 10 k and 1 M beats: beats per second.
#include <benchmark/benchmark.h>

#include <string>

#include <fmt/format.h>

#include "data/beat_map.h"

namespace {

// Beats a tenth of a second apart, written as the demo maps write them (three decimals, one per line).
std::string beat_map_text(int beats) {
    std::string text;
    for (int i = 0; i < beats; ++i) text += fmt::format("{:.3f}\n", 0.5 + i * 0.1);
    return text;
}

void BM_ParseBeatMap(benchmark::State& state) {
    const int beats = static_cast<int>(state.range(0));
    const std::string text = beat_map_text(beats);
    for (auto _ : state) {
        BeatMap map = parse_beat_map(text, "bench.txt");
        if (!map.ok() || static_cast<int>(map.times.size()) != beats) state.SkipWithError(map.error.c_str());
        benchmark::DoNotOptimize(map.times.data());
    }
    state.counters["beats_per_second"] =
        benchmark::Counter(static_cast<double>(beats), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ParseBeatMap)->Arg(10'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
