// The frame of play, headless: cost per frame and heap allocations per frame of whole autoplayed runs of long
// beat maps, how flat the cost stays from 100 to 1,000,000 beats, and the time from start to the first frame.
//
// Figures are plain lines "name value unit (goal ...)". Frame cost is the difference in wall time between a
// 10k-beat and a 1k-beat run divided by the difference in frames, so start-up and the results screen cancel out.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/autoplayer.h"
#include "app/game_app.h"
#include "app/touch_sink.h"
#include "data/catalogue.h"
#include "engine/headless/headless_backend.h"
#include "engine/io/asset_loader.h"
#include "engine/io/log.h"
#include "gameplay/game_manager.h"

// Every heap allocation of the process, counted at the C allocator (operator new ends there too).
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);
}

namespace {

std::atomic<long long> g_allocations{0};

}  // namespace

extern "C" {
void* malloc(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, size);
}
void* memalign(std::size_t alignment, std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    *out = __libc_memalign(alignment, size);
    return *out ? 0 : 12;
}
void free(void* p) { __libc_free(p); }
}

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double k_beat_spacing = 0.4;  // seconds between beats of the generated maps
constexpr double k_lead_in = 2.0;       // seconds before the first beat

// One MPEG-2 layer III frame of digital silence (16 kHz, 8 kbit/s, mono): header, zero side info, zero data.
// 576 samples, 36 ms; the headless backend reads the length and never decodes.
void write_silent_mp3(const fs::path& file, double seconds) {
    std::vector<unsigned char> frame(36, 0);
    frame[0] = 0xFF;
    frame[1] = 0xF3;  // MPEG-2, layer III, no CRC
    frame[2] = 0x18;  // 8 kbit/s, 16 kHz, no padding
    frame[3] = 0xC0;  // mono
    const auto frames = static_cast<long long>(seconds * 16000.0 / 576.0) + 2;
    std::ofstream out(file, std::ios::binary);
    for (long long i = 0; i < frames; ++i) out.write(reinterpret_cast<const char*>(frame.data()), 36);
}

// A songs folder whose first catalogue song has `beats` beats and silence long enough for `audio_beats`.
fs::path make_song(const fs::path& root, const std::string& nameid, int beats, int audio_beats) {
    const fs::path songs = root / ("songs-" + std::to_string(beats) + "-" + std::to_string(audio_beats));
    fs::create_directories(songs);
    std::ofstream map(songs / (nameid + ".txt"));
    char line[32];
    for (int i = 0; i < beats; ++i) {
        std::snprintf(line, sizeof line, "%.3f\n", k_lead_in + k_beat_spacing * i);
        map << line;
    }
    write_silent_mp3(songs / (nameid + ".mp3"), k_lead_in + k_beat_spacing * (audio_beats + 4));
    return songs;
}

struct Run {
    long long frames = 0;
    long long play_frames = 0;
    long long play_allocations = 0;
    long long play_frames_allocating = 0;
    double wall_ms = 0.0;       // the whole run, start-up and results included
    double play_step_us = 0.0;  // world steps of play frames only
    double first_frame_ms = 0.0;
    long long allocations = 0;
    bool finished = false;
};

// Plays song 0 from `songs` until the results (or `max_play_frames` frames of play).
Run play(const fs::path& songs, const fs::path& data, long long max_play_frames) {
    fs::remove_all(data);
    engine::set_streaming_assets_path(songs.string());
    Run run;
    const long long allocations_before = g_allocations.load();
    const auto started = Clock::now();
    {
        engine::HeadlessBackend hb;
        AppOptions options;
        options.headless = options.autoplay = true;
        options.data_dir = data.string();
        GameApp app(options);
        // The simulated services library, answering at once: the splash goes on to the menu in a few frames.
        HeadlessServices services(hb.world(), app);
        app.start(hb.world());
        BackendTouches touches(hb);
        Autoplayer player(hb.world(), touches, {0, std::nullopt, false}, &services.library().cards());
        hb.step();
        player.after_frame();
        run.first_frame_ms = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
        while (!player.finished()) {
            const Game_Manager* gm = Game_Manager::Find();
            const bool playing = gm && gm->gamestate == GameState::Playing;
            const long long a = g_allocations.load();
            const auto t = Clock::now();
            hb.step();
            if (playing) {
                run.play_step_us += std::chrono::duration<double, std::micro>(Clock::now() - t).count();
                const long long made = g_allocations.load() - a;
                run.play_allocations += made;
                run.play_frames_allocating += made > 0 ? 1 : 0;
                if (++run.play_frames >= max_play_frames) break;
            }
            player.after_frame();
        }
        run.finished = player.finished();
        run.frames = hb.world().time.frame_count;
        app.quit(hb.world());
    }
    run.wall_ms = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
    run.allocations = g_allocations.load() - allocations_before;
    return run;
}

double min_of(std::vector<double> v) { return *std::min_element(v.begin(), v.end()); }
double median_of(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Start to first frame is a cold figure (nothing drawn or cached yet in the process): each sample is a fresh
// process of this program run with --first-frame, which plays one frame of a short song and prints the time.
double cold_first_frame_ms(const char* self) {
    const std::string command = std::string("'") + self + "' --first-frame";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return -1.0;
    double ms = -1.0;
    if (std::fscanf(pipe, "%lf", &ms) != 1) ms = -1.0;
    ::pclose(pipe);
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    engine::log::set_echo(false);
    const fs::path root = fs::temp_directory_path() / ("tumbleroo-bench-play-" + std::to_string(::getpid()));
    const fs::path data = root / "data";
    const std::string nameid =
        catalogue::read_songs(catalogue::catalogue_path() + "/" + catalogue::k_songs_file).at(0).Nameid;
    if (argc > 1 && std::string(argv[1]) == "--first-frame") {
        const Run r = play(make_song(root, nameid, 100, 100), data, 1);
        std::printf("%.3f\n", r.first_frame_ms);
        fs::remove_all(root);
        return 0;
    }
    if (argc > 2 && std::string(argv[1]) == "--one-run") {
        // One whole run of a map of that many beats and nothing else, for a profiler.
        const int beats = std::atoi(argv[2]);
        const Run r = play(make_song(root, nameid, beats, beats), data, 1LL << 60);
        std::printf("frames %lld play_frames %lld wall_ms %.1f play_step_us %.3f\n", r.frames, r.play_frames, r.wall_ms,
                    r.play_step_us / static_cast<double>(std::max(1LL, r.play_frames)));
        fs::remove_all(root);
        return 0;
    }
    std::vector<double> first_ms;
    for (int i = 0; i < 3; ++i) first_ms.push_back(cold_first_frame_ms(argv[0]));

    // Frame cost and allocations: whole runs, 10k against 1k beats, three times each.
    const fs::path short_songs = make_song(root, nameid, 1000, 1000);
    const fs::path long_songs = make_song(root, nameid, 10000, 10000);
    std::vector<double> frame_us;
    Run shorter = play(short_songs, data, 1LL << 60);  // warm-up: what a process draws once is drawn now
    Run longer;
    for (int i = 0; i < 3; ++i) {
        shorter = play(short_songs, data, 1LL << 60);
        longer = play(long_songs, data, 1LL << 60);
        frame_us.push_back((longer.wall_ms - shorter.wall_ms) * 1000.0 /
                           static_cast<double>(longer.frames - shorter.frames));
    }
    if (!shorter.finished || !longer.finished) std::printf("warning: a run did not reach the results\n");
    std::printf("frame_cost_10k_beats_us min %.2f median %.2f (goal < 5)\n", min_of(frame_us), median_of(frame_us));
    std::printf("frame_cost_10k_us %.2f\n", min_of(frame_us));  // the figure the bench table reads
    std::printf("frames_10k_beats %lld frames_1k_beats %lld\n", longer.frames, shorter.frames);
    const double per_frame = static_cast<double>(longer.allocations - shorter.allocations) /
                             static_cast<double>(longer.frames - shorter.frames);
    std::printf("allocations_per_frame_10k_minus_1k %.4f (goal 0)\n", per_frame);
    std::printf("allocations_in_play_frames_10k_beats %lld over %lld play frames, %lld frames allocating (goal 0)\n",
                longer.play_allocations, longer.play_frames, longer.play_frames_allocating);
    std::printf("headless_start_to_first_frame_ms min %.2f median %.2f (goal < 50)\n", min_of(first_ms),
                median_of(first_ms));
    std::printf("startup_to_first_frame_ms %.2f\n", min_of(first_ms));  // the figure the bench table reads

    // Flat in the map's length: the same stretch of play (at most 20,000 frames) on maps of every length.
    constexpr long long k_window = 20000;
    for (int beats : {100, 1000, 10000, 100000, 1000000}) {
        // The audio lasts the whole map: a map that outlasts its audio is refused when it loads.
        const fs::path songs = make_song(root, nameid, beats, beats);
        std::vector<double> us;
        for (int i = 0; i < 3; ++i) {
            Run r = play(songs, data, k_window);
            us.push_back(r.play_step_us / static_cast<double>(std::max(1LL, r.play_frames)));
        }
        std::printf("play_step_us beats %d min %.2f median %.2f\n", beats, min_of(us), median_of(us));
    }
    fs::remove_all(root);
    return 0;
}
