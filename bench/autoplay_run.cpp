// A whole song played headless by the autoplayer: wall time of the run and the worst touchdown-to-beat error.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/autoplayer.h"
#include "app/game_app.h"
#include "engine/headless/headless_backend.h"
#include "engine/io/log.h"

namespace {

class Touches : public TouchSink {
public:
    explicit Touches(engine::HeadlessBackend& hb) : m_hb(hb) {}
    void finger_down(glm::vec2 p) override { m_hb.finger_down(p); }
    void finger_move(glm::vec2 p) override { m_hb.finger_move(p); }
    void finger_up(glm::vec2 p) override { m_hb.finger_up(p); }

private:
    engine::HeadlessBackend& m_hb;
};

void BM_WholeSongHeadless(benchmark::State& state) {
    engine::log::set_echo(false);
    auto dir = std::filesystem::temp_directory_path() / "tumbleroo-bench";
    AutoplaySummary last;
    for (auto _ : state) {
        std::filesystem::remove_all(dir);
        AppOptions options;
        options.headless = options.autoplay = true;
        options.song = static_cast<int>(state.range(0));
        options.data_dir = dir.string();
        engine::HeadlessBackend hb;
        GameApp app(options);
        app.start(hb.world());
        Touches touches(hb);
        Autoplayer player(hb.world(), touches, {options.song, std::nullopt, false});
        while (!player.finished()) {
            hb.step();
            player.after_frame();
        }
        last = player.summary();
        app.quit(hb.world());
    }
    state.counters["song_seconds"] = last.sim_seconds;
    state.counters["max_sync_error_ms"] = last.max_sync_error_ms;
    state.counters["mean_sync_error_ms"] = last.mean_sync_error_ms;
    state.counters["frame_ms"] = 20.0;
    state.counters["won"] = last.result == "win" ? 1 : 0;
}
BENCHMARK(BM_WholeSongHeadless)->DenseRange(0, 7)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
