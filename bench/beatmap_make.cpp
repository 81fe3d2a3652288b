// The beat map maker on a four-minute MP3 (three shipped songs end to end, 44.1 kHz stereo, 128 kbit/s):
// the whole map, and the decoding alone.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "beatmap/audio_decode.h"
#include "beatmap/beat_map_maker.h"

namespace {

// Appends the raw bytes one file after another, without re-encoding: MP3 is a stream of frames, so
// a decoder can read on across the joins. A file that cannot be opened adds no bytes.
std::vector<std::uint8_t> four_minutes() {
    std::vector<std::uint8_t> bytes;
    for (const char* name : {"neondiner", "coraldrift", "sundayhighway"}) {
        std::ifstream in(std::string(TUMBLEROO_ASSETS_DIR) + "/songs/" + name + ".mp3", std::ios::binary);
        bytes.insert(bytes.end(), std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return bytes;
}

void BM_MakeBeatMapFourMinutes(benchmark::State& state) {
    // Read before the loop, so that disk time stays out of the figure.
    const auto bytes = four_minutes();
    beatmap::MadeBeatMap made;
    for (auto _ : state) made = beatmap::make_beat_map(bytes);
    // The counters describe the last iteration's map, which is why it is declared outside the
    // loop.
    state.counters["song_seconds"] = made.seconds;
    state.counters["hops"] = static_cast<double>(made.hops.size());
    state.counters["ok"] = made.ok() ? 1 : 0;
}
BENCHMARK(BM_MakeBeatMapFourMinutes)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_DecodeFourMinutes(benchmark::State& state) {
    const auto bytes = four_minutes();
    // Using the size keeps the decoding from being optimised away.
    for (auto _ : state) benchmark::DoNotOptimize(beatmap::decode_mp3(bytes).samples.size());
}
BENCHMARK(BM_DecodeFourMinutes)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
