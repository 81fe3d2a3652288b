// The menu in the desktop window with the real audio path (SDL's disk driver): the cost of a menu frame, and the
// longest frame while the music preview switches from song to song (goal: a switch never stalls a frame — the
// MP3 is opened on the loader's thread and decoded on the mixer's). Runs offscreen without an X display.
#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>
#include <string>

#include "app/game_app.h"
#include "data/database.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_player.h"
#include "engine/desktop/audio/sdl_audio_output.h"
#include "engine/desktop/desktop_backend.h"
#include "engine/io/log.h"
#include "engine/io/picture.h"
#include "engine/render/sprite.h"
#include "menu/controll_menu.h"

namespace {

namespace fs = std::filesystem;

struct MenuInWindow {
    fs::path dir = fs::temp_directory_path() / ("tumbleroo-bench-menu-" + std::to_string(::getpid()));
    engine::DesktopBackend backend;
    std::unique_ptr<GameApp> app;
    bool ok = false;

    MenuInWindow() {
        engine::log::set_echo(false);
        if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", (dir.string() + ".raw").c_str(), 1);
        fs::create_directories(dir);
        engine::DesktopConfig c;
        c.pace_frames = false;
        c.fixed_step_seconds = 1.0f / 50.0f;
        if (!backend.open(c)) return;
        auto audio = engine::SdlAudioOutput::open();
        if (!audio) return;
        backend.adopt_audio_output(std::move(audio));
        AppOptions options;
        options.data_dir = (dir / "data").string();
        app = std::make_unique<GameApp>(options);
        app->start(backend.world());
        for (int i = 0; i < 20; ++i) backend.frame();
        ok = ControllMenu::Instance != nullptr;
    }
    ~MenuInWindow() {
        if (app) app->quit(backend.world());
        app.reset();
        fs::remove_all(dir);
        fs::remove(dir.string() + ".raw");
    }
    // The main thread's own work in one frame, in ms: on a shared machine the wall time also holds the time
    // the thread waited for a core.
    double timed_frame() {
        const double start = thread_cpu_ms();
        backend.frame();
        return thread_cpu_ms() - start;
    }
    static double thread_cpu_ms() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
    }
};

void BM_MenuFrame(benchmark::State& state) {
    MenuInWindow menu;
    if (!menu.ok) {
        state.SkipWithError("no window or no audio driver here");
        return;
    }
    for (auto _ : state) menu.backend.frame();
}
BENCHMARK(BM_MenuFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// Each iteration switches the preview to the next song and runs frames until its clip plays. The first round
// over the songs also shows each disc for the first time in the run (decoded and handed to the GPU once);
// the counters give the main thread's longest frame (its own work, ms) of those first showings and of every
// later switch.
void BM_PreviewSwitch(benchmark::State& state) {
    MenuInWindow menu;
    if (!menu.ok) {
        state.SkipWithError("no window or no audio driver here");
        return;
    }
    ControllMenu& m = *ControllMenu::Instance;
    const auto& songs = database::Instance->BaseSong;
    std::size_t next = 1;
    long long switches = 0;
    double first_show = 0.0, worst = 0.0, frames_to_play = 0.0;
    for (auto _ : state) {
        const std::string want = songs[next].Nameid;
        const double start = MenuInWindow::thread_cpu_ms();
        m.swapMusic(static_cast<int>(next));
        const double asking = MenuInWindow::thread_cpu_ms() - start;
        double longest = asking + menu.timed_frame();
        int frames = 1;
        while (frames < 500 && !(m.audioBG->clip() && m.audioBG->clip()->name() == want && m.audioBG->is_playing())) {
            longest = std::max(longest, menu.timed_frame());
            ++frames;
        }
        double& figure = switches < static_cast<long long>(songs.size()) ? first_show : worst;
        figure = std::max(figure, longest);
        frames_to_play += frames;
        ++switches;
        next = (next + 1) % songs.size();
    }
    state.counters["first_show_worst_ms"] = first_show;
    state.counters["switch_worst_ms"] = worst;
    state.counters["frames_to_play"] = frames_to_play / static_cast<double>(std::max<long long>(switches, 1));
}
BENCHMARK(BM_PreviewSwitch)->Unit(benchmark::kMillisecond)->Iterations(40)->UseRealTime();

// Decoding one disc picture (256 x 256 PNG) from its file, as a row's first showing does.
void BM_DiscPictureDecode(benchmark::State& state) {
    const std::string path = engine::assets_root() + "/pictures/discs/sundayhighway.png";
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    for (auto _ : state) {
        engine::Picture picture;
        engine::decode_picture(bytes, picture);
        benchmark::DoNotOptimize(picture.rgba.data());
    }
}
BENCHMARK(BM_DiscPictureDecode)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
