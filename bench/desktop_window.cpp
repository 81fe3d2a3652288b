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
#include "ball/ball_controll.h"
#include "data/database.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_player.h"
#include "engine/desktop/audio/sdl_audio_output.h"
#include "engine/desktop/desktop_backend.h"
#include "engine/desktop/renderer.h"
#include "engine/io/log.h"
#include "gameplay/game_manager.h"
#include "sdk/sdk_settings.h"

namespace {

namespace fs = std::filesystem;

double steady_now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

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
    std::unique_ptr<GameApp> app;
    std::unique_ptr<BackendTouches<engine::DesktopBackend>> touches;
    std::unique_ptr<Autoplayer> player;
    engine::SdlAudioOutput* audio = nullptr;

    bool open(int width, int height, bool paced, int rate) {
        dir = fs::temp_directory_path() / ("tumbleroo-bench-window-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        engine::DesktopConfig config;
        config.window_width = width;
        config.window_height = height;
        config.pause_on_focus_loss = false;
        config.pace_frames = paced;
        config.vsync = false;
        config.frame_rate = rate;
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
        // The desktop's simulated services library answers the splash, as in the game's own window.
        if (desk.simulated_services() && app->settings_ok()) SDK::settings().client_kind = SDK::ClientKind::Android;
        app->start(desk.world());
        touches = std::make_unique<BackendTouches<engine::DesktopBackend>>(desk);
        player = std::make_unique<Autoplayer>(desk.world(), *touches, AutoplayPlan{0, std::nullopt, false},
                                              desk.simulated_services() ? &desk.simulated_services()->cards() : nullptr);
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

// Unpaced frames of the real play scene while the autoplayer plays: frames per second at this size.
void frames_per_second(int width, int height) {
    Session s;
    if (!s.open(width, height, false, 0)) {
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
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    figure("fps_" + size, frames / seconds);
    figure("cpu_ms_per_frame_" + size, frames ? cpu * 1000.0 / frames : 0.0);
    figure("frame_busy_p50_ms_" + size, quantile(busy, 0.5));
    figure("frame_busy_p99_ms_" + size, quantile(busy, 0.99));
    figure("draw_calls_" + size, s.desk.render_stats().draw_calls);
}

// The disk driver's file, watched: when it grew, and to what size.
class FileWatch {
public:
    explicit FileWatch(std::string path) : m_path(std::move(path)), m_thread([this] { run(); }) {}
    ~FileWatch() { stop(); }
    void stop() {
        m_quit = true;
        if (m_thread.joinable()) m_thread.join();
    }
    struct Growth {
        double time;
        long long bytes;
    };
    const std::vector<Growth>& growths() const { return m_growths; }

private:
    void run() {
        long long last = -1;
        while (!m_quit) {
            struct stat st {};
            if (::stat(m_path.c_str(), &st) == 0 && st.st_size != last) {
                last = st.st_size;
                m_growths.push_back({steady_now(), static_cast<long long>(st.st_size)});
            }
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    }
    std::string m_path;
    std::atomic<bool> m_quit{false};
    std::vector<Growth> m_growths;
    std::thread m_thread;
};

// Where the song starts in the recording (in frames): the first loud frame of each, then the best match of
// half a second of the song around that guess.
std::optional<long long> song_offset(const std::vector<float>& recording, const std::vector<float>& song) {
    auto first_loud = [](const std::vector<float>& mono) -> long long {
        for (std::size_t i = 0; i < mono.size(); ++i)
            if (std::abs(mono[i]) > 0.02f) return static_cast<long long>(i);
        return -1;
    };
    const long long r = first_loud(recording), s = first_loud(song);
    if (r < 0 || s < 0) return std::nullopt;
    constexpr long long k_window = 22050, k_search = 4410;
    const long long from = s;  // song frames [from, from + window)
    long long best = 0;
    double best_score = -1e300;
    for (long long shift = -k_search; shift <= k_search; ++shift) {
        const long long at = r - s + shift;  // recording frame of song frame 0
        if (at + from < 0 || at + from + k_window >= static_cast<long long>(recording.size())) continue;
        double score = 0.0;
        for (long long i = 0; i < k_window; i += 2)
            score += static_cast<double>(recording[static_cast<std::size_t>(at + from + i)]) *
                     song[static_cast<std::size_t>(from + i)];
        if (score > best_score) {
            best_score = score;
            best = at;
        }
    }
    return best;
}

// The song decoded (libmpg123, gapless), mono.
std::vector<float> decoded_mono(const std::string& path, int& rate) {
    std::vector<float> mono;
    auto clip = engine::AudioClip::open_mp3(path);
    if (!clip) return mono;
    auto stream = clip->open_stream();
    if (!stream) return mono;
    rate = stream->sample_rate();
    const int channels = stream->channels();
    std::vector<float> buffer(4096 * static_cast<std::size_t>(channels));
    while (std::size_t n = stream->read(buffer.data(), 4096)) {
        for (std::size_t i = 0; i < n; ++i) {
            float sum = 0.0f;
            for (int c = 0; c < channels; ++c) sum += buffer[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)];
            mono.push_back(sum / static_cast<float>(channels));
        }
    }
    return mono;
}

void report_errors(const std::string& name, std::vector<double> errors_ms) {
    for (double& e : errors_ms) e = std::abs(e);
    figure(name + "_mean_ms", mean(errors_ms));
    figure(name + "_median_ms", quantile(errors_ms, 0.5));
    figure(name + "_p95_ms", quantile(errors_ms, 0.95));
    figure(name + "_max_ms", quantile(errors_ms, 1.0));
}

// Paced at `rate` with the disk driver for `song_seconds` of song 0: the frame intervals, and each landing
// seen (the presentation of the frame that computed it) against its beat heard (the write of its sample).
void sync_and_pacing(int rate, double song_seconds) {
    const fs::path raw = fs::temp_directory_path() / ("tumbleroo-bench-disk-" + std::to_string(::getpid()) + ".raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    struct Landing {
        std::size_t frame;  // index into `presented`
        float beat;
    };
    std::vector<Landing> landings;
    std::vector<double> presented;
    std::vector<double> prediction_ms;  // presented - predicted presentation
    AutoplaySummary summary;
    std::string nameid;
    FileWatch watch(raw.string());
    {
        Session s;
        if (!s.open(540, 960, true, rate) || !s.audio || s.audio->driver() != "disk") {
            std::printf("sync_%dfps: no window or no disk audio driver\n", rate);
            return;
        }
        s.desk.on_presented = [&](const engine::DesktopBackend::FrameTiming& t) {
            presented.push_back(t.presented);
            // The frame's world was taken half an interval after its predicted presentation.
            prediction_ms.push_back((t.presented - (t.shown_moment - 0.5 / rate)) * 1000.0);
        };
        bool listening = false;
        bool first = true;
        while (s.frame()) {
            Ball_Controll* ball = Ball_Controll::Find();
            if (!listening && ball && ball->touchdown_listener) {
                // The autoplayer's meter listens already: ours goes after it.
                auto theirs = ball->touchdown_listener;
                ball->touchdown_listener = [&, theirs](const Ball_Controll::Touchdown& t) {
                    theirs(t);
                    // Computed in the frame being built now: seen when that frame is presented. The first hop
                    // is timed from the tap by design.
                    if (t.grounded && !first) landings.push_back({presented.size(), t.beat_time});
                    if (t.grounded) first = false;
                };
                listening = true;
            }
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

    // The recording (float stereo, as the output hands it to SDL), mono.
    std::vector<float> recording;
    if (FILE* f = std::fopen(raw.c_str(), "rb")) {
        std::vector<float> stereo(1 << 16);
        while (std::size_t n = std::fread(stereo.data(), sizeof(float), stereo.size(), f))
            for (std::size_t i = 0; i + 1 < n; i += 2) recording.push_back(0.5f * (stereo[i] + stereo[i + 1]));
        std::fclose(f);
    }
    fs::remove(raw, ec);
    int rate_hz = 44100;
    const std::vector<float> song = decoded_mono(std::string(TUMBLEROO_ASSETS_DIR) + "/songs/" + nameid + ".mp3", rate_hz);
    const auto offset = song_offset(recording, song);
    if (!offset || watch.growths().empty()) {
        std::printf("sync_%s: the song is not in the recording\n", at.c_str());
        return;
    }
    // When frame k of the file was heard: the write that holds it, plus its place inside that write.
    constexpr long long k_bytes_per_frame = 2 * sizeof(float);
    const auto& growths = watch.growths();
    auto heard_at = [&](double file_frame) -> std::optional<double> {
        const auto byte = static_cast<long long>(file_frame) * k_bytes_per_frame;
        for (std::size_t i = 1; i < growths.size(); ++i)
            if (growths[i].bytes > byte) {
                const double into = static_cast<double>(byte - growths[i - 1].bytes) / k_bytes_per_frame;
                return growths[i].time + into / rate_hz;
            }
        return std::nullopt;
    };
    std::vector<double> seen_minus_heard;
    for (const Landing& l : landings) {
        if (l.frame >= presented.size()) continue;
        const auto heard = heard_at(static_cast<double>(*offset) + static_cast<double>(l.beat) * rate_hz);
        if (heard) seen_minus_heard.push_back((presented[l.frame] - *heard) * 1000.0);
    }
    figure("landings_measured_" + at, static_cast<double>(seen_minus_heard.size()));
    report_errors("shown_vs_heard_" + at, seen_minus_heard);
    const double half_frame = 500.0 / rate;
    figure("shown_within_half_frame_pct_" + at,
           seen_minus_heard.empty() ? 0.0
                                    : 100.0 * static_cast<double>(std::count_if(seen_minus_heard.begin(), seen_minus_heard.end(),
                                                                                [&](double e) { return std::abs(e) <= half_frame; })) /
                                          static_cast<double>(seen_minus_heard.size()));
    std::vector<double> signed_errors = seen_minus_heard;
    figure("shown_vs_heard_signed_mean_ms_" + at, mean(signed_errors));
    // The game's own figure from the same run.
    figure("summary_shown_error_max_ms_" + at, summary.shown_error.max_ms);
    figure("summary_shown_error_mean_ms_" + at, summary.shown_error.mean_ms);
    figure("summary_touchdown_error_max_ms_" + at, summary.touchdown_error.max_ms);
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
        frames_per_second(1080, 1920);
    }
    if (only.empty() || only == "sync") {
        sync_and_pacing(60, 40.0);
        sync_and_pacing(50, 40.0);
    }
    return 0;
}
