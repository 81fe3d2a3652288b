// Seen against heard in the real window under Xvfb with SDL's disk audio driver, measured from outside the
// game (the recording's writes against the steady clock, the ball's height in each presented frame) and
// compared with the game's own figure. Agreement is asserted, not absolute timing: a loaded machine makes
// frames late, but the game must know how late. The driver is made to run fast against the steady clock, as
// a sound card's own clock may: the ball still lands when the beat is heard.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/autoplayer.h"
#include "app/game_app.h"
#include "app/touch_sink.h"
#include "gameplay/ball_controll.h"
#include "engine/audio/audio_player.h"
#include "engine/core/scene_object.h"
#include "engine/desktop/audio/sdl_audio_output.h"
#include "engine/desktop/desktop_backend.h"
#include "engine/simulated/services_host.h"
#include "engine/io/log.h"
#include "engine/platform/device.h"
#include "gameplay/game_manager.h"
#include "sdk/sdk_settings.h"
#include "landing_log.h"
#include "sync_probe.h"

namespace {

namespace fs = std::filesystem;

// The mean without the tenth of landings at either end: on a loaded machine the poller of the recording is
// sometimes late by a frame or more, which says nothing about the game's sync but moves a plain mean.
double trimmed_mean(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t cut = v.size() / 10;
    double s = 0.0;
    for (std::size_t i = cut; i + cut < v.size(); ++i) s += v[i];
    const std::size_t n = v.size() - 2 * cut;
    return n == 0 ? 0.0 : s / static_cast<double>(n);
}

TEST(SyncWindow, TheGamesOwnShownFigureAgreesWithTheOutsideMeasurement) {
    if (!std::getenv("DISPLAY")) {
        // Under Xvfb: this test again, in a process of its own with a virtual display.
        if (std::getenv("TUMBLEROO_SYNC_WINDOW_CHILD")) GTEST_SKIP() << "no display even under xvfb-run";
        ::setenv("TUMBLEROO_SYNC_WINDOW_CHILD", "1", 1);
        const bool ok = engine::run_program(
            "xvfb-run", {"-a", "-s", "-screen 0 1280x1024x24", fs::read_symlink("/proc/self/exe").string(),
                         "--gtest_filter=SyncWindow.TheGamesOwnShownFigureAgreesWithTheOutsideMeasurement"},
            true);
        ::unsetenv("TUMBLEROO_SYNC_WINDOW_CHILD");
        EXPECT_TRUE(ok) << "the test under xvfb-run failed (its output is above)";
        return;
    }
    const fs::path dir = fs::temp_directory_path() / ("tumbleroo-sync-window-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path raw = dir / "sound.raw";
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    // 22 ms between writes of 23.2 ms of sound: the card plays about 4 % fast (its own rounding to whole
    // milliseconds is about 1 % either way, with the machine's load).
    ::setenv("SDL_DISKAUDIODELAY", "22", 1);
    engine::log::set_echo(false);

    std::vector<sync_probe::BallFrame> frames;
    sync_probe::LandingLog landings(frames);
    double song_started = -1.0;
    AutoplaySummary summary;
    sync_probe::FileWatch watch(raw.string());
    {
        engine::DesktopBackend desk;
        engine::DesktopConfig config;
        config.pause_on_focus_loss = false;
        config.vsync = false;
        config.frame_rate = 60;
        if (!desk.open(config)) GTEST_SKIP() << "no window with OpenGL 3.3 here";
        auto out = engine::SdlAudioOutput::open();
        ASSERT_TRUE(out && out->driver() == "disk");
        desk.adopt_audio_output(std::move(out));
        AppOptions options;
        options.autoplay = true;
        options.data_dir = (dir / "data").string();
        GameApp app(options);
        engine::SimulatedServicesHost simulated(desk.world(), true, {});
        if (app.settings_ok()) SDK::settings().client_kind = SDK::ClientKind::Android;
        app.start(desk.world());
        BackendTouches touches(desk);
        Autoplayer player(desk.world(), touches, AutoplayPlan{},
                          &simulated.services().cards());
        desk.on_presented = [&](const engine::DesktopBackend::FrameTiming& t) {
            Ball_Controll* ball = Ball_Controll::Find();
            frames.push_back({t.presented, ball ? static_cast<double>(ball->object()->world_position().y) : 0.0});
        };
        while (desk.frame()) {
            player.after_frame();
            landings.listen();
            Game_Manager* gm = Game_Manager::Find();
            if (song_started < 0.0 && gm && gm->audio && gm->audio->is_playing()) song_started = sync_probe::steady_now();
            if ((gm && gm->audio && gm->audio->time() > 16.0) || player.finished()) break;
        }
        summary = player.summary();
        if (Ball_Controll* ball = Ball_Controll::Find()) ball->touchdown_listener = nullptr;
        app.quit(desk.world());
    }
    watch.stop();
    ::unsetenv("SDL_AUDIODRIVER");
    ::unsetenv("SDL_DISKAUDIOFILE");
    ::unsetenv("SDL_DISKAUDIODELAY");
    engine::log::set_echo(true);

    int rate = 44100;
    const auto song = sync_probe::decoded_mono(std::string(TUMBLEROO_ASSETS_DIR) + "/songs/" + summary.nameid + ".mp3", rate);
    const auto recording = sync_probe::read_recording(raw.string());
    ASSERT_GE(song_started, 0.0);
    const auto offset = sync_probe::song_offset(recording, song, watch.frame_at(song_started), 2 * rate, rate / 2);
    ASSERT_TRUE(offset.has_value()) << "the run's song is not in the recording";
    std::vector<double> seen_minus_heard_ms;
    for (const sync_probe::Landing& l : landings.landings()) {
        const auto heard = watch.heard_at(static_cast<double>(*offset) + static_cast<double>(l.beat) * rate, rate);
        const auto seen = sync_probe::landing_seen(frames, l.first_up);
        if (heard && seen) seen_minus_heard_ms.push_back((*seen - *heard) * 1000.0);
    }
    fs::remove_all(dir);
    ASSERT_GE(seen_minus_heard_ms.size(), 10u) << "too few landings measured";
    // Signed means: the bias a player would notice, outside against the game's own reckoning.
    EXPECT_NEAR(trimmed_mean(seen_minus_heard_ms), summary.shown_error.signed_mean_ms, 3.0)
        << "landings measured " << seen_minus_heard_ms.size() << ", the game's " << summary.shown_error.count;
    // The ball's own touchdowns against the song as the card plays it: a hop timed against the song lasts as
    // long as the card takes to play that stretch (game time at the card's pace), not 4 % less.
    EXPECT_NEAR(summary.touchdown_error.signed_mean_ms, 0.0, 1.5);
}

}  // namespace
