// The real game in the window, played by the autoplayer: frames per second of the play scene at 540 x 960
// and 1080 x 1920, and, paced at 60 fps with SDL's disk audio driver, the frame intervals and the landing
// seen against the beat heard (method in bench/README.md). Needs an X display; without one it runs itself
// under xvfb-run. Prints one "name: value" line per figure.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>

#include "app/app_options.h"
#include "app/autoplayer.h"
#include "app/game_app.h"
#include "app/touch_sink.h"
#include "gameplay/ball_controll.h"
#include "data/database.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_player.h"
#include "engine/desktop/audio/sdl_audio_output.h"
#include "engine/desktop/desktop_backend.h"
#include "engine/simulated/services_host.h"
#include "engine/desktop/renderer.h"
#include "engine/io/log.h"
#include "gameplay/game_manager.h"
#include "sdk/sdk_settings.h"
#include "landing_log.h"
#include "sync_probe.h"

namespace {

namespace fs = std::filesystem;

using sync_probe::steady_now;

double quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1) + 0.5)];
}

double mean(const std::vector<double>& v) {
    double s = 0.0;
    for (double x : v) s += x;
    return v.empty() ? 0.0 : s / static_cast<double>(v.size());
}

// CPU seconds this process has used (every thread: software GL rasterises on a pool of them). Unlike wall
// time it hardly depends on what else the machine runs.
double cpu_seconds() {
    rusage u {};
    ::getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

void figure(const std::string& name, double value) {
    std::printf("%s: %.2f\n", name.c_str(), value);
    std::fflush(stdout);
}

struct Session {
    fs::path dir;
    engine::DesktopBackend desk;
    std::unique_ptr<engine::SimulatedServicesHost> simulated;
    std::unique_ptr<GameApp> app;
    std::unique_ptr<BackendTouches> touches;
    std::unique_ptr<Autoplayer> player;
    engine::SdlAudioOutput* audio = nullptr;

    bool open(int width, int height, bool paced, int rate, int samples = engine::DesktopConfig{}.samples,
              bool samples_on_software = false) {
        dir = fs::temp_directory_path() / ("tumbleroo-bench-window-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        engine::DesktopConfig config;
        config.window_width = width;
        config.window_height = height;
        config.pause_on_focus_loss = false;
        config.pace_frames = paced;
        config.vsync = false;
        config.frame_rate = rate;
        config.samples = samples;
        config.samples_on_software = samples_on_software;
        if (!paced) config.fixed_step_seconds = 1.0f / 50.0f;
        if (!desk.open(config)) return false;
        if (auto out = engine::SdlAudioOutput::open()) {
            audio = out.get();
            desk.adopt_audio_output(std::move(out));
        }
        AppOptions options;
        options.autoplay = true;
        options.data_dir = (dir / "data").string();
        app = std::make_unique<GameApp>(options);
        simulated = std::make_unique<engine::SimulatedServicesHost>(desk.world(), true, engine::SimulatedServicesConfig{});
        // The simulated services library answers the splash, as in the game's own window.
        if (app->settings_ok()) SDK::settings().client_kind = SDK::ClientKind::Android;
        app->start(desk.world());
        touches = std::make_unique<BackendTouches>(desk);
        player = std::make_unique<Autoplayer>(desk.world(), *touches, AutoplayPlan{0, std::nullopt, false},
                                              &simulated->services().cards());
        return true;
    }
    bool frame() {
        if (!desk.frame()) return false;
        player->after_frame();
        return !player->finished();
    }
    double song_time() {
        Game_Manager* gm = Game_Manager::Find();
        return gm && gm->audio ? gm->audio->time() : 0.0;
    }
    ~Session() {
        player.reset();
        if (app) app->quit(desk.world());
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// Unpaced frames of the real play scene while the autoplayer plays: frames per second at this size, the
// canvas drawn as the game draws it, or (`suffix` given) with `samples` a pixel whatever the GL.
void frames_per_second(int width, int height, int samples = engine::DesktopConfig{}.samples,
                       const std::string& suffix = "") {
    Session s;
    if (!s.open(width, height, false, 0, samples, !suffix.empty())) {
        std::printf("window_%dx%d: no window\n", width, height);
        return;
    }
    // Into the song first: the track, ball, pickups and HUD are all up.
    while (s.song_time() < 3.0 && s.frame()) {
    }
    std::vector<double> busy;
    const double cpu_start = cpu_seconds();
    const double start = steady_now();
    int frames = 0;
    while (steady_now() - start < 8.0 && s.frame()) {
        ++frames;
        busy.push_back(s.desk.last_frame_timing().busy * 1000.0);
    }
    const double seconds = steady_now() - start;
    const double cpu = cpu_seconds() - cpu_start;
    const std::string size = std::to_string(width) + "x" + std::to_string(height) + suffix;
    figure("fps_" + size, frames / seconds);
    figure("cpu_ms_per_frame_" + size, frames ? cpu * 1000.0 / frames : 0.0);
    figure("frame_busy_p50_ms_" + size, quantile(busy, 0.5));
    figure("frame_busy_p99_ms_" + size, quantile(busy, 0.99));
    figure("draw_calls_" + size, s.desk.render_stats().draw_calls);
    figure("samples_" + size, s.desk.samples());
}

void report_errors(const std::string& name, std::vector<double> errors_ms) {
    for (double& e : errors_ms) e = std::abs(e);
    figure(name + "_mean_ms", mean(errors_ms));
    figure(name + "_median_ms", quantile(errors_ms, 0.5));
    figure(name + "_p95_ms", quantile(errors_ms, 0.95));
    figure(name + "_max_ms", quantile(errors_ms, 1.0));
}

// Paced at `rate` with the disk driver for `song_seconds` of song 0: the frame intervals, and each landing
// seen against its beat heard, from outside (method in bench/README.md), beside the game's own figure.
void sync_and_pacing(int rate, double song_seconds) {
    const fs::path raw = fs::temp_directory_path() / ("tumbleroo-bench-disk-" + std::to_string(::getpid()) + ".raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    std::vector<sync_probe::BallFrame> frames;
    sync_probe::LandingLog landings(frames);  // after the autoplayer's meter
    std::vector<double> presented;
    std::vector<double> prediction_ms;  // presented - predicted presentation
    AutoplaySummary summary;
    std::string nameid;
    double song_started = -1.0;  // when the run's song began to play (not the menu's preview)
    sync_probe::FileWatch watch(raw.string());
    {
        Session s;
        if (!s.open(540, 960, true, rate) || !s.audio || s.audio->driver() != "disk") {
            std::printf("sync_%dfps: no window or no disk audio driver\n", rate);
            return;
        }
        s.desk.on_presented = [&](const engine::DesktopBackend::FrameTiming& t) {
            presented.push_back(t.presented);
            // The frame's world was taken at its predicted presentation (the visual offset is 0 here).
            prediction_ms.push_back((t.presented - t.shown_moment) * 1000.0);
            Ball_Controll* ball = Ball_Controll::Find();
            frames.push_back({t.presented, ball ? static_cast<double>(ball->object()->world_position().y) : 0.0});
        };
        while (s.frame()) {
            landings.listen();
            if (Game_Manager* gm = Game_Manager::Find();
                song_started < 0.0 && gm && gm->audio && gm->audio->is_playing())
                song_started = steady_now();
            if (s.song_time() > song_seconds) break;
        }
        summary = s.player->summary();
        nameid = summary.nameid;
        // The meter goes with the player; our listener must not outlive what it captures.
        if (Ball_Controll* ball = Ball_Controll::Find()) ball->touchdown_listener = nullptr;
    }
    watch.stop();
    std::error_code ec;

    // Frame intervals from the presentation times (the first second left out: loading, the first hop).
    std::vector<double> intervals;
    for (std::size_t i = static_cast<std::size_t>(rate) + 1; i < presented.size(); ++i)
        intervals.push_back((presented[i] - presented[i - 1]) * 1000.0);
    const double target_ms = 1000.0 / rate;
    const std::string at = std::to_string(rate) + "fps";
    figure("frame_interval_p50_ms_" + at, quantile(intervals, 0.5));
    figure("frame_interval_p90_ms_" + at, quantile(intervals, 0.9));
    figure("frame_interval_p99_ms_" + at, quantile(intervals, 0.99));
    figure("frame_interval_max_ms_" + at, quantile(intervals, 1.0));
    figure("presentation_late_by_mean_ms_" + at, mean(prediction_ms));
    figure("frames_over_1.25x_target_" + at,
           static_cast<double>(std::count_if(intervals.begin(), intervals.end(), [&](double v) { return v > 1.25 * target_ms; })));

    const std::vector<float> recording = sync_probe::read_recording(raw.string());
    fs::remove(raw, ec);
    int rate_hz = 44100;
    const std::vector<float> song =
        sync_probe::decoded_mono(std::string(TUMBLEROO_ASSETS_DIR) + "/songs/" + nameid + ".mp3", rate_hz);
    // The run's song, not the menu's preview of it: searched half a second around where the recording stood
    // when the run's song began, on a stretch two seconds into the song.
    const auto offset = song_started < 0.0 ? std::nullopt
                                           : sync_probe::song_offset(recording, song, watch.frame_at(song_started),
                                                                     2 * rate_hz, rate_hz / 2);
    if (!offset || watch.growths().empty()) {
        std::printf("sync_%s: the song is not in the recording\n", at.c_str());
        return;
    }
    std::vector<double> seen_minus_heard;
    for (const sync_probe::Landing& l : landings.landings()) {
        const auto heard = watch.heard_at(static_cast<double>(*offset) + static_cast<double>(l.beat) * rate_hz, rate_hz);
        const auto seen = sync_probe::landing_seen(frames, l.first_up);
        if (heard && seen) seen_minus_heard.push_back((*seen - *heard) * 1000.0);
    }
    // How fast the recording grew against the steady clock while the run's song played (the disk driver
    // sleeps whole milliseconds between its writes, so it keeps the device rate only roughly).
    {
        const auto& g = watch.growths();
        auto from = std::find_if(g.begin(), g.end(), [&](const auto& x) { return x.time >= song_started + 1.0; });
        if (from != g.end() && g.back().time - from->time > 5.0) {
            const double frames = static_cast<double>(g.back().bytes - from->bytes) / 8.0;
            figure("recording_rate_vs_steady_ppm_" + at, (frames / rate_hz / (g.back().time - from->time) - 1.0) * 1e6);
        }
    }
    figure("landings_measured_" + at, static_cast<double>(seen_minus_heard.size()));
    figure("seen_vs_heard_signed_mean_ms_" + at, mean(seen_minus_heard));
    report_errors("seen_vs_heard_" + at, seen_minus_heard);
    // The game's own figure from the same run, and how far it is from the outside one.
    figure("summary_shown_error_mean_ms_" + at, summary.shown_error.mean_ms);
    figure("summary_shown_error_signed_mean_ms_" + at, summary.shown_error.signed_mean_ms);
    figure("summary_shown_error_max_ms_" + at, summary.shown_error.max_ms);
    figure("summary_touchdown_error_max_ms_" + at, summary.touchdown_error.max_ms);
    figure("summary_touchdown_error_signed_mean_ms_" + at, summary.touchdown_error.signed_mean_ms);
    figure("seen_vs_heard_game_disagrees_by_ms_" + at, std::abs(mean(seen_minus_heard) - summary.shown_error.signed_mean_ms));
}

// Without a display, run again under a virtual one large enough for 1080 x 1920.
int rerun_under_xvfb(int argc, char** argv) {
    std::string command = "xvfb-run -a -s '-screen 0 1200x2000x24'";
    for (int i = 0; i < argc; ++i) command += std::string(" '") + argv[i] + "'";
    setenv("TUMBLEROO_BENCH_XVFB", "1", 1);
    return std::system(command.c_str()) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("DISPLAY")) {
        if (std::getenv("TUMBLEROO_BENCH_XVFB")) {
            std::printf("desktop_window: no display\n");
            return 0;
        }
        return rerun_under_xvfb(argc, argv);
    }
    engine::log::set_echo(false);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // "--only fps" or "--only sync" runs one half (profiling).
    const std::string only = argc > 2 && std::string(argv[1]) == "--only" ? argv[2] : "";
    if (only.empty() || only == "fps") {
        frames_per_second(540, 960);
        frames_per_second(540, 960, 0, "_single_sample");
        frames_per_second(540, 960, 4, "_4_samples");
        frames_per_second(1080, 1920);
        // TUMBLEROO_BENCH_SAMPLE_SWEEP=1: also the other counts at both sizes (what the choice was made by).
        if (std::getenv("TUMBLEROO_BENCH_SAMPLE_SWEEP")) {
            frames_per_second(540, 960, 2, "_2_samples");
            frames_per_second(1080, 1920, 0, "_single_sample");
            frames_per_second(1080, 1920, 2, "_2_samples");
            frames_per_second(1080, 1920, 4, "_4_samples");
        }
    }
    if (only.empty() || only == "sync") {
        sync_and_pacing(60, 40.0);
        sync_and_pacing(50, 40.0);
    }
    return 0;
}
