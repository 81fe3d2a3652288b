// main(): the command line, the backend, the frame loop.
#include <chrono>
#include <cstdio>
#include <fstream>

#include "app/app_options.h"
#include "app/autoplayer.h"
#include "app/game_app.h"
#include "engine/headless/headless_backend.h"
#include "engine/io/log.h"

namespace {

class HeadlessTouches : public TouchSink {
public:
    explicit HeadlessTouches(engine::HeadlessBackend& hb) : m_hb(hb) {}
    void finger_down(glm::vec2 p) override { m_hb.finger_down(p); }
    void finger_move(glm::vec2 p) override { m_hb.finger_move(p); }
    void finger_up(glm::vec2 p) override { m_hb.finger_up(p); }

private:
    engine::HeadlessBackend& m_hb;
};

int run_headless(const AppOptions& options) {
    engine::HeadlessConfig config;
    config.step_seconds = 1.0 / static_cast<double>(options.fps);
    config.seed = options.seed;
    engine::HeadlessBackend hb(config);
    if (!options.ads) hb.rewarded_ads().set_ready("rewardedVideo", false);
    GameApp app(options);
    if (!options.autoplay) {
        std::puts("Headless without --autoplay has nobody to play: try --autoplay.");
        return 0;
    }
    engine::log::set_echo(false);  // the summary is the output; errors still reach stderr below
    int log_id = engine::log::subscribe([](engine::LogLevel level, const std::string& line) {
        if (level == engine::LogLevel::Error) std::fprintf(stderr, "[error] %s\n", line.c_str());
    });
    auto started = std::chrono::steady_clock::now();
    app.start(hb.world());
    HeadlessTouches touches(hb);
    Autoplayer player(hb.world(), touches, {options.song, options.miss, options.decline});
    while (!player.finished()) {
        hb.step();
        player.after_frame();
    }
    double wall_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    player.set_wall_ms(wall_ms);
    // Read before quitting: once the app quits the play screen's singletons answer null.
    std::string line = player.summary().to_json();
    app.quit(hb.world());
    engine::log::unsubscribe(log_id);
    if (!player.reached_results()) std::fprintf(stderr, "autoplay stopped: %s\n", player.stuck_reason().c_str());
    if (options.summary_file) std::ofstream(*options.summary_file) << line << "\n";
    std::printf("%s\n", line.c_str());
    return player.reached_results() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    int exit_code = 0;
    auto options = parse_options(argc, argv, exit_code);
    if (!options) return exit_code;
    if (options->headless) return run_headless(*options);
    std::fprintf(stderr, "The window is not built yet on this machine: running headless.\n");
    options->headless = true;
    return run_headless(*options);
}
