// main(): the command line, the backend, the frame loop.
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/app_options.h"
#include "app/autoplayer.h"
#include "app/game_app.h"
#include "app/headless_run.h"
#include "app/java_services.h"
#include "app/import_run.h"
#include "app/run_log.h"
#include "app/touch_sink.h"
#include "engine/audio/audio_player.h"
#include "engine/io/log.h"
#include "engine/platform/paths.h"
#include "engine/platform/random.h"
#include "engine/simulated/services_host.h"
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
    HeadlessRun run;
    {
        const RunLog run_log(RunLog::Terminal::Headless);
        run = run_autoplay_headless(options);
    }
    if (run.java_missing) return k_exit_missing;  // its error line is out
    if (options.calibrate) {
        if (!run.calibrated_audio_offset_ms) {
            std::fprintf(stderr, "calibration stopped: %s\n",
                         run.stuck_reason.empty() ? "no offset was found" : run.stuck_reason.c_str());
            return k_exit_failed;
        }
        std::printf("%s\n", calibration_line(*run.calibrated_audio_offset_ms).c_str());
        return run.saved ? k_exit_ok : k_exit_failed;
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
    return run.reached_results && run.saved && summary_written ? k_exit_ok : k_exit_failed;
}

#if TUMBLEROO_HAS_DESKTOP
double song_time() {
    Game_Manager* gm = Game_Manager::Find();
    return gm && gm->audio ? gm->audio->time() : 0.0;
}

// The game in a window. Returns nullopt when no window can be opened (the caller runs headless instead).
std::optional<int> run_window(const AppOptions& options) {
    // The game's own debug texts go to the log window and the log file; the terminal hears of the start.
    const RunLog run_log(RunLog::Terminal::Window,
                         (options.data_dir ? std::filesystem::path(*options.data_dir) : engine::data_dir()) /
                             "tumbleroo.log");
    engine::DesktopBackend desk;
    engine::DesktopConfig config;
    config.window_width = options.width;
    config.window_height = options.height;
    config.vsync = options.vsync;
    config.icon_file = (std::filesystem::path(engine::assets_root()) / "pictures" / "icon.png").string();
    // Nobody needs to focus a window the autoplayer plays in.
    config.pause_on_focus_loss = !options.autoplay && !options.screenshot;
    GameApp app(options);
    if (!desk.open(config)) return std::nullopt;
    // The simulated ad network and services library, answering to the class names the game is built with,
    // with their delays; `--ads off` makes every video "not ready" and every interstitial fail.
    engine::SimulatedServicesHost simulated(desk.world(), options.ads, app.simulated_services_config(false));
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
    if (!java && options.java == JavaChoice::Jni) return k_exit_missing;  // its error line is out
    if (java) java->show_ads_in(desk.world());
    // Either library answers on the Java bridge like the real one.
    if (app.settings_ok()) SDK::settings().client_kind = SDK::ClientKind::Android;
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
                       java ? java->cards() : &simulated.services().cards());
    const auto started = std::chrono::steady_clock::now();
    bool summary_printed = false;
    // Once per run: when the autoplayer is done, or when the run ends before that (the window closed).
    auto print_summary = [&] {
        if (!player || summary_printed) return;
        summary_printed = true;
        player->set_wall_ms(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
        // A calibration in the window taps at the frames (its presses carry no time between them).
        const auto calibrated = player->calibrated_audio_offset_ms();
        const std::string line = options.calibrate && calibrated ? calibration_line(*calibrated)
                                                                 : player->summary().to_json();
        if (options.summary_file) std::ofstream(*options.summary_file) << line << "\n";
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    };
    bool first_frame = true;
    bool watching_java_cards = java != nullptr;
    while (desk.frame()) {
        // When the window showed it, not when the frame's work after the swap was done.
        if (player && std::exchange(first_frame, false)) player->set_first_frame_ms(desk.first_swap_ms_since_start());
        // A VM that did not start leaves the simulated library answering, with its own cards.
        if (player && watching_java_cards && java->fell_back()) {
            player->watch_cards(&simulated.services().cards());
            watching_java_cards = false;
        }
        if (player) {
            player->after_frame();
            if (player->finished() && !summary_printed) {
                print_summary();
                // Back on the menu: the run is over (a screenshot run goes on to its time).
                if (!options.screenshot) {
                    const bool saved = app.quit(desk.world());
                    return player->reached_results() && saved ? k_exit_ok : k_exit_failed;
                }
            }
        }
        if (options.screenshot && song_time() >= options.screenshot_at) {
            bool ok = desk.save_screenshot(*options.screenshot);
            const bool saved = app.quit(desk.world());
            print_summary();
            return ok && saved ? k_exit_ok : k_exit_failed;
        }
    }
    print_summary();
    // The window was closed: "app quits" has been raised and the record saved, unless that failed.
    return app.flush() ? k_exit_ok : k_exit_failed;
}
#endif

// Without a window (`why`) only the autoplayer can play, headless as on a server: empty when it can, else the
// one line that ends the run.
std::string refusal_without_window(const AppOptions& options, const std::string& why) {
    if (options.screenshot) return why + ": --screenshot needs a window (xvfb-run gives it one)";
    if (!options.autoplay) return why + ": there is no window to play in (--autoplay plays without one)";
    return {};
}

// The autoplayer never plays in the player's own progress unless told to: a fresh folder of its own.
bool use_fresh_data_dir(AppOptions& options) {
    std::string pattern = (std::filesystem::temp_directory_path() / "tumbleroo-autoplay-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        std::fprintf(stderr, "autoplay: cannot make a fresh data folder in %s (%s): give --data-dir DIR\n",
                     std::filesystem::temp_directory_path().c_str(), std::strerror(errno));
        return false;
    }
    options.data_dir = pattern;
    std::fprintf(stderr, "autoplay: playing in the fresh data folder %s (--data-dir DIR chooses one)\n",
                 pattern.c_str());
    return true;
}

#if !TUMBLEROO_HAS_DESKTOP
// This binary holds no window, so a headless run or an import maps none of the window's libraries (SDL, GL, X11,
// the sound server's: about 60 of them and 7.5 MB of touched pages). A window is the window binary's, beside
// this one: it takes over this process with the same arguments. Returns only when there is none.
void run_window_binary([[maybe_unused]] char** argv) {
#ifdef TUMBLEROO_WINDOW_BINARY
    const std::filesystem::path window = engine::binary_dir() / TUMBLEROO_WINDOW_BINARY;
    if (::access(window.c_str(), X_OK) != 0) return;
    const std::string path = window.string();
    argv[0] = const_cast<char*>(path.c_str());
    ::execv(path.c_str(), argv);
    engine::log::error("cannot start the window's binary " + path + ": " + std::strerror(errno));
#endif
}
#endif

}  // namespace

int main(int argc, char** argv) {
    int exit_code = 0;
    auto options = parse_options(argc, argv, exit_code);
    if (!options) return exit_code;
    if (options->import_file) return run_import(*options);
    if (options->remove_song) return run_remove(*options);
#if TUMBLEROO_HAS_DESKTOP
    std::string no_window = options->headless ? std::string() : engine::DesktopBackend::missing_display();
#else
    if (!options->headless) run_window_binary(argv);  // returns only when there is none to run
    const std::string no_window = options->headless ? std::string() : "this build has no window";
#endif
    if (!no_window.empty()) {
        if (const std::string refusal = refusal_without_window(*options, no_window); !refusal.empty()) {
            std::fprintf(stderr, "%s\n", refusal.c_str());
            return k_exit_missing;
        }
    }
    if (options->autoplay && !options->data_dir && !use_fresh_data_dir(*options)) return k_exit_failed;
    // Headless the VM starts at once. A window opens first: libjvm loading beside the GL libraries slowed the
    // first frame by 130-170 ms; the services start (after the window and the sound card) begins the VM then.
    if (options->headless || !no_window.empty()) JavaServices::start_early(*options);
#if TUMBLEROO_HAS_DESKTOP
    if (!options->headless && no_window.empty()) {
        if (auto code = run_window(*options)) return *code;
        no_window = "no window could be opened";
        if (const std::string refusal = refusal_without_window(*options, no_window); !refusal.empty()) {
            std::fprintf(stderr, "%s\n", refusal.c_str());
            return k_exit_missing;
        }
    }
#endif
    if (!options->headless) {
        std::fprintf(stderr, "%s: the autoplayer plays headless\n", no_window.c_str());
        options->headless = true;
    }
    return run_headless(*options);
}
