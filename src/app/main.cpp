// main(): the command line, the backend, the frame loop.
#include <cstdio>
#include <fstream>
#include <optional>

#include "app/app_options.h"
#include "app/autoplayer.h"
#include "app/game_app.h"
#include "app/headless_run.h"
#include "app/touch_sink.h"
#include "engine/audio/audio_player.h"
#include "engine/io/log.h"
#include "engine/platform/random.h"
#include "gameplay/game_manager.h"
#include "sdk/sdk_settings.h"
#if TUMBLEROO_HAS_DESKTOP
#include "engine/desktop/audio/sdl_audio_output.h"
#include "engine/desktop/desktop_backend.h"
#include "engine/headless/virtual_audio_output.h"
#endif

namespace {

int run_headless(const AppOptions& options) {
    if (!options.autoplay) {
        std::puts("Headless without --autoplay has nobody to play: try --autoplay.");
        return 0;
    }
    engine::log::set_echo(false);  // the summary is the output; errors still reach stderr
    int log_id = engine::log::subscribe([](engine::LogLevel level, const std::string& line) {
        if (level == engine::LogLevel::Error) std::fprintf(stderr, "[error] %s\n", line.c_str());
    });
    HeadlessRun run = run_autoplay_headless(options);
    engine::log::unsubscribe(log_id);
    std::string line = run.summary.to_json();
    if (!run.reached_results) std::fprintf(stderr, "autoplay stopped: %s\n", run.stuck_reason.c_str());
    if (options.summary_file) std::ofstream(*options.summary_file) << line << "\n";
    std::printf("%s\n", line.c_str());
    return run.reached_results ? 0 : 1;
}

#if TUMBLEROO_HAS_DESKTOP
double song_time() {
    Game_Manager* gm = Game_Manager::Instance();
    return gm && gm->audio ? gm->audio->time() : 0.0;
}

// The game in a window. Returns nullopt when no window can be opened (the caller runs headless instead).
std::optional<int> run_window(const AppOptions& options) {
    engine::DesktopBackend desk;
    engine::DesktopConfig config;
    config.window_width = options.width;
    config.window_height = options.height;
    config.ads_enabled = options.ads;
    config.vsync = options.vsync;
    // Nobody needs to focus a window the autoplayer plays in.
    config.pause_on_focus_loss = !options.autoplay && !options.screenshot;
    // The simulated services library answers to the class names the game is built with.
    const SDK::JavaClassNames& classes = SDK::settings().java_classes;
    config.services.sdk_class = classes.SDKNewClassName;
    config.services.ads_class = classes.AdsClassName;
    config.services.tracking_class = classes.FirebaseTrackingClassName;
    config.services.rewarded_class = classes.RewardedActivityClassName;
    if (!desk.open(config)) return std::nullopt;
    if (options.seed) engine::random().set_seed(*options.seed);
    if (auto audio = engine::SdlAudioOutput::open()) {
        desk.adopt_audio_output(std::move(audio));
    } else {
        // No sound at all: the game still plays, timed by a silent clock that follows the frames.
        engine::log::warning("No audio device: playing without sound");
        desk.adopt_audio_output(std::make_unique<engine::VirtualAudioOutput>());
    }

    GameApp app(options);
    // The desktop's simulated services library answers on the Java bridge like the real one.
    if (desk.simulated_services()) SDK::settings().client_kind = SDK::ClientKind::Android;
    app.start(desk.world());
    BackendTouches touches(desk);
    std::optional<Autoplayer> player;
    if (options.autoplay) player.emplace(desk.world(), touches, AutoplayPlan{options.song, options.miss, options.decline});
    bool summary_printed = false;
    while (desk.frame()) {
        if (player) {
            player->after_frame();
            if (player->finished() && !summary_printed) {
                const std::string line = player->summary().to_json();
                if (options.summary_file) std::ofstream(*options.summary_file) << line << "\n";
                std::printf("%s\n", line.c_str());
                std::fflush(stdout);
                summary_printed = true;
            }
        }
        if (options.screenshot && song_time() >= options.screenshot_at) {
            bool ok = desk.save_screenshot(*options.screenshot);
            app.quit(desk.world());
            return ok ? 0 : 1;
        }
    }
    return 0;  // the window was closed: "app quits" has been raised and the record saved
}
#endif

}  // namespace

int main(int argc, char** argv) {
    int exit_code = 0;
    auto options = parse_options(argc, argv, exit_code);
    if (!options) return exit_code;
    if (options->headless) return run_headless(*options);
#if TUMBLEROO_HAS_DESKTOP
    if (auto code = run_window(*options)) return *code;
    std::fprintf(stderr, "No window could be opened: running headless.\n");
#else
    std::fprintf(stderr, "This build has no window: running headless.\n");
#endif
    options->headless = true;
    return run_headless(*options);
}
