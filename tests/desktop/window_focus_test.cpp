// The game in a real X window (Xvfb) loses the keyboard focus to another window and gets it back, through
// real X focus events: the app pauses, the song's position holds, and it goes on from there on return.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "app/autoplayer.h"
#include "app/game_app.h"
#include "app/touch_sink.h"
#include "engine/audio/audio_player.h"
#include "engine/desktop/audio/sdl_audio_output.h"
#include "engine/desktop/desktop_backend.h"
#include "engine/simulated/services_host.h"
#include "engine/io/log.h"
#include "gameplay/game_manager.h"
#include "sdk/sdk_settings.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// An X server of the test's own when there is no display (stopped at the end).
class OwnXServer {
public:
    OwnXServer() {
        if (std::getenv("DISPLAY")) return;
        // Xvfb picks a free display itself and writes its number to the pipe.
        int fds[2];
        if (::pipe(fds) != 0) return;
        const std::string fd = std::to_string(fds[1]);
        const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", nullptr};
        const bool spawned = ::posix_spawnp(&m_pid, "Xvfb", nullptr, nullptr, const_cast<char**>(argv), environ) == 0;
        ::close(fds[1]);
        if (!spawned) {
            m_pid = 0;
            ::close(fds[0]);
            return;
        }
        std::string number;
        char c;
        while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        ::close(fds[0]);
        if (number.empty()) return;
        ::setenv("DISPLAY", (":" + number).c_str(), 1);
        m_set = true;
    }
    ~OwnXServer() {
        if (m_set) ::unsetenv("DISPLAY");
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    bool ready() const { return std::getenv("DISPLAY") != nullptr; }

private:
    pid_t m_pid = 0;
    bool m_set = false;
};

double song_time() {
    Game_Manager* gm = Game_Manager::Find();
    return gm && gm->audio ? gm->audio->time() : 0.0;
}

TEST(WindowFocus, LosingFocusToAnotherWindowFreezesTheSongAndRegainingItGoesOnFromThere) {
    OwnXServer server;
    if (!server.ready()) GTEST_SKIP() << "no X server (Xvfb is installed by scripts/setup)";
    const char* forced = std::getenv("SDL_VIDEODRIVER");
    if (forced && std::string(forced) != "x11") GTEST_SKIP() << "another video driver is forced";
    engine::log::set_echo(false);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    const fs::path dir = fs::temp_directory_path() / ("tumbleroo-focus-" + std::to_string(::getpid()));
    {
        engine::DesktopBackend desk;
        engine::DesktopConfig config;
        config.pause_on_focus_loss = true;
        ASSERT_TRUE(desk.open(config));
        if (auto out = engine::SdlAudioOutput::open()) desk.adopt_audio_output(std::move(out));
        AppOptions options;
        options.data_dir = (dir / "data").string();
        GameApp app(options);
        engine::SimulatedServicesHost simulated(desk.world(), true, {});
        // The simulated services library answers the splash, as in the game's own window.
        if (app.settings_ok()) SDK::settings().client_kind = SDK::ClientKind::Android;
        app.start(desk.world());
        BackendTouches touches(desk);
        Autoplayer player(desk.world(), touches, AutoplayPlan{},
                          &simulated.services().cards());
        SDL_Window* game = SDL_GetWindowFromID(desk.window_id());
        SDL_Window* other = SDL_CreateWindow("other", 0, 0, 200, 200, SDL_WINDOW_SHOWN);
        ASSERT_NE(other, nullptr) << SDL_GetError();
        auto frames_for = [&](double seconds) {
            const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
            while (std::chrono::steady_clock::now() < end) {
                ASSERT_TRUE(desk.frame());
                player.after_frame();
            }
        };
        SDL_SetWindowInputFocus(game);
        frames_for(0.3);
        for (int i = 0; i < 40 * 50 && song_time() < 1.5; ++i) frames_for(0.02);
        ASSERT_GE(song_time(), 1.5) << "the song did not start";
        ASSERT_FALSE(desk.app_paused());

        SDL_SetWindowInputFocus(other);
        frames_for(0.3);
        ASSERT_TRUE(desk.app_paused()) << "no focus-lost event reached the game";
        const double held = song_time();
        const double game_time = desk.world().time.time;
        frames_for(1.0);
        EXPECT_EQ(song_time(), held);
        EXPECT_EQ(desk.world().time.time, game_time);

        SDL_SetWindowInputFocus(game);
        frames_for(0.5);
        EXPECT_FALSE(desk.app_paused());
        EXPECT_GT(song_time(), held);
        // Half a second back: the song went on from where it held, not from where the wall clock is.
        EXPECT_LT(song_time(), held + 0.7);
        EXPECT_EQ(Game_Manager::Instance()->gamestate, GameState::Playing);
        SDL_DestroyWindow(other);
        app.quit(desk.world());
    }
    ::unsetenv("SDL_AUDIODRIVER");
    engine::log::set_echo(true);
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace
