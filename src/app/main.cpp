// main(): the command line, the backend, the frame loop.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/app_options.h"
#include "app/autoplayer.h"
#include "app/game_app.h"
#include "app/headless_run.h"
#include "app/java_services.h"
#include "app/import_run.h"
#include "app/touch_sink.h"
#include "engine/audio/audio_player.h"
#include "engine/io/log.h"
#include "engine/platform/random.h"
#include "gameplay/game_manager.h"
#include "menu/my_song_import.h"
#include "sdk/sdk_settings.h"
#if TUMBLEROO_HAS_DESKTOP
#include "engine/desktop/audio/sdl_audio_output.h"
#include "engine/desktop/desktop_backend.h"
#include "engine/headless/virtual_audio_output.h"
#endif

namespace {

// The one line a calibration run prints.
std::string calibration_line(double offset_ms) {
    return nlohmann::json{{"calibrated_audio_offset_ms", std::round(offset_ms * 1000.0) / 1000.0}}.dump();
}

int run_headless(const AppOptions& options) {
    if (!options.autoplay) {
        std::puts(options.calibrate ? "Headless --calibrate needs --autoplay to tap along."
                                    : "Headless without --autoplay has nobody to play: try --autoplay.");
        return 0;
    }
    engine::log::set_echo(false);  // the summary is the output; errors still reach stderr
    int log_id = engine::log::subscribe([](engine::LogLevel level, const std::string& line) {
        if (level == engine::LogLevel::Error) std::fprintf(stderr, "[error] %s\n", line.c_str());
        // Which services library the run uses.
        else if (line.starts_with("Java: ")) std::fprintf(stderr, "%s\n", line.c_str());
    });
    HeadlessRun run = run_autoplay_headless(options);
    engine::log::unsubscribe(log_id);
    if (options.calibrate) {
        if (!run.calibrated_audio_offset_ms) {
            std::fprintf(stderr, "calibration stopped: %s\n",
                         run.stuck_reason.empty() ? "no offset was found" : run.stuck_reason.c_str());
            return 1;
        }
        std::printf("%s\n", calibration_line(*run.calibrated_audio_offset_ms).c_str());
        return run.saved ? 0 : 1;
    }
    std::string line = run.summary.to_json();
    if (!run.reached_results) std::fprintf(stderr, "autoplay stopped: %s\n", run.stuck_reason.c_str());
    bool summary_written = true;
    if (options.summary_file) {
        std::ofstream out(*options.summary_file);
        out << line << "\n";
        out.close();
        summary_written = !out.fail();
        if (!summary_written) std::fprintf(stderr, "cannot write the summary to %s\n", options.summary_file->c_str());
    }
    std::printf("%s\n", line.c_str());
    // A record that did not reach the disk is a failure the caller must see.
    return run.reached_results && run.saved && summary_written ? 0 : 1;
}

#if TUMBLEROO_HAS_DESKTOP
double song_time() {
    Game_Manager* gm = Game_Manager::Find();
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
    GameApp app(options);
    // The simulated services library answers to the class names the game is built with.
    config.services = app.simulated_services_config(false);
    if (!desk.open(config)) return std::nullopt;
    if (options.seed) engine::random().set_seed(*options.seed);
    if (auto audio = engine::SdlAudioOutput::open()) {
        desk.adopt_audio_output(std::move(audio));
    } else {
        // No sound at all: the game still plays, timed by a silent clock that follows the frames.
        engine::log::warning("No audio device: playing without sound");
        desk.adopt_audio_output(std::make_unique<engine::VirtualAudioOutput>());
    }

    // Our Java side in the real VM takes the bridge over from the simulated services library when it starts.
    std::unique_ptr<JavaServices> java = JavaServices::start(options, app, "the simulated library", false);
    if (java) java->show_ads_in(desk.world());
    // Either library answers on the Java bridge like the real one.
    if ((java || desk.simulated_services()) && app.settings_ok()) SDK::settings().client_kind = SDK::ClientKind::Android;
    app.start(desk.world());
    // A song file dropped onto the window joins the player's songs (the menu shows the progress).
    desk.on_file_dropped = [](const std::string& path) {
        if (MySongImport* importer = MySongImport::Instance.get()) {
            importer->import_file(path);
        } else {
            engine::log::warning("Dropped " + path + ": songs are imported on the menu");
        }
    };
    BackendTouches touches(desk);
    std::optional<Autoplayer> player;
    if (options.autoplay)
        player.emplace(desk.world(), touches,
                       AutoplayPlan{options.song, options.miss, options.decline, options.ball, options.calibrate},
                       java ? java->cards() : desk.simulated_services() ? &desk.simulated_services()->cards() : nullptr);
    bool summary_printed = false;
    while (desk.frame()) {
        if (player) {
            player->after_frame();
            if (player->finished() && !summary_printed) {
                // A calibration in the window taps at the frames (its presses carry no time between them).
                const auto calibrated = player->calibrated_audio_offset_ms();
                const std::string line = options.calibrate && calibrated ? calibration_line(*calibrated)
                                                                         : player->summary().to_json();
                if (options.summary_file) std::ofstream(*options.summary_file) << line << "\n";
                std::printf("%s\n", line.c_str());
                std::fflush(stdout);
                summary_printed = true;
            }
        }
        if (options.screenshot && song_time() >= options.screenshot_at) {
            bool ok = desk.save_screenshot(*options.screenshot);
            const bool saved = app.quit(desk.world());
            return ok && saved ? 0 : 1;
        }
    }
    // The window was closed: "app quits" has been raised and the record saved, unless that failed.
    return app.flush() ? 0 : 1;
}
#endif

}  // namespace

int main(int argc, char** argv) {
    int exit_code = 0;
    auto options = parse_options(argc, argv, exit_code);
    if (!options) return exit_code;
    if (options->import_file) return run_import(*options);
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
