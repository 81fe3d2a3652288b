// Shared by the window tests that drive the real game: the app started in a desktop backend on a catalogue
// of twelve demo songs, and SDL mouse and key events pushed through the window's own event queue.
#pragma once

#include <SDL2/SDL.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/game_app.h"
#include "engine/desktop/viewport.h"
#include "engine/headless/virtual_audio_output.h"
#include "engine/ui/ui_rect.h"
#include "gameplay/game_manager.h"
#include "menu/controll_menu.h"
#include "menu/menu_fixture.h"
#include "menu/thanh_song.h"
#include "scenes/scenes.h"
#include "sdk/sdk_settings.h"
#include "window_fixture.h"

namespace desktop_test {

inline Uint32 window_id() { return SDL_GetWindowID(SDL_GL_GetCurrentWindow()); }

// Screen points (origin bottom-left, the 540 x 960 screen) to window pixels (origin top-left), through the
// canvas's place inside the window, whatever the window's shape.
inline glm::ivec2 to_window(glm::vec2 p) {
    int w = 540, h = 960;
    SDL_GetWindowSize(SDL_GL_GetCurrentWindow(), &w, &h);
    const engine::PixelRect canvas = engine::letterbox(w, h, 540, 960);
    return {static_cast<int>(static_cast<float>(canvas.x) + p.x * static_cast<float>(canvas.width) / 540.0f),
            static_cast<int>(static_cast<float>(h - canvas.y) - p.y * static_cast<float>(canvas.height) / 960.0f)};
}
inline int wx(glm::vec2 p) { return to_window(p).x; }
inline int wy(glm::vec2 p) { return to_window(p).y; }

inline void push_button(Uint32 type, glm::vec2 p) {
    SDL_Event e{};
    e.type = type;
    e.button.windowID = window_id();
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = wx(p);
    e.button.y = wy(p);
    SDL_PushEvent(&e);
}

inline void push_motion(glm::vec2 p) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = window_id();
    e.motion.x = wx(p);
    e.motion.y = wy(p);
    e.motion.state = SDL_BUTTON_LMASK;
    SDL_PushEvent(&e);
}

inline void push_key(SDL_Keycode key) {
    for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = window_id();
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = key;
        SDL_PushEvent(&e);
    }
}

inline void push_wheel(float notches) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = window_id();
    e.wheel.y = static_cast<Sint32>(notches);
    e.wheel.preciseY = notches;
    SDL_PushEvent(&e);
}

class MenuWindow : public desktop_test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (IsSkipped()) return;
        dir = std::filesystem::temp_directory_path() / ("tumbleroo-menu-window-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "catalogue");
        write_songs(dir / "catalogue" / catalogue::k_songs_file);
        std::filesystem::copy_file(catalogue::catalogue_path() + "/" + catalogue::k_balls_file,
                      dir / "catalogue" / catalogue::k_balls_file);
        catalogue::set_catalogue_path((dir / "catalogue").string());
        backend->adopt_audio_output(std::make_unique<engine::VirtualAudioOutput>());
        AppOptions options;
        options.data_dir = dir.string();
        app = std::make_unique<GameApp>(options);
        // The window's simulated services library answers; its start-up interstitial fails at once (see
        // services()), so the splash goes straight on to the menu.
        SDK::settings().client_kind = SDK::ClientKind::Android;
        app->start(world());
        for (int i = 0; i < 200 && !ControllMenu::Instance; ++i) {
            backend->frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_TRUE(ControllMenu::Instance) << "the splash did not go on to the menu";
        backend->run_frames(3);
    }
    // The catalogue's songs (before the app starts): twelve "US" songs, a list longer than the screen.
    virtual void write_songs(const std::filesystem::path& file) {
        nlohmann::json list = nlohmann::json::array();
        for (int i = 0; i < 12; ++i) list.push_back(menu_test::song_entry(i, {"US"}));
        std::ofstream(file) << list.dump();
    }
    desktop_test::WindowServices services() override {
        desktop_test::WindowServices s;
        s.ads_enabled = false;
        s.library.init_seconds = 0.0f;
        s.library.load_seconds = 0.0f;
        return s;
    }
    void TearDown() override {
        if (app) app->quit(world());
        app.reset();
        catalogue::set_catalogue_path("");
        WindowTest::TearDown();
        std::filesystem::remove_all(dir);
    }
    ControllMenu& menu() { return *ControllMenu::Instance; }
    glm::vec2 centre(engine::SceneObject* o) { return o->get_component<engine::UiRect>()->screen_rect().center(); }
    void click(glm::vec2 p) {
        push_motion(p);
        push_button(SDL_MOUSEBUTTONDOWN, p);
        backend->frame();
        push_button(SDL_MOUSEBUTTONUP, p);
        backend->frame();
    }
    // A mouse drag that rests at its end before the button comes up, so the list does not coast on.
    void drag(glm::vec2 from, glm::vec2 to) {
        push_motion(from);
        push_button(SDL_MOUSEBUTTONDOWN, from);
        backend->frame();
        for (int i = 1; i <= 6; ++i) {
            push_motion(from + (to - from) * (static_cast<float>(i) / 6.0f));
            backend->frame();
        }
        backend->run_frames(12);
        push_button(SDL_MOUSEBUTTONUP, to);
        backend->frame();
    }
    // Opens the first row's song from the menu, ready for the tap that starts the run; false when play did
    // not open.
    bool open_first_song() {
        click(centre(row(menu().contentUS, 0)->btnType[0]));
        backend->run_frames(50 * 2 + 10);
        if (!gameplay_loaded(world()) || !Game_Manager::Instance()->GamePlay->active_in_hierarchy()) return false;
        for (int i = 0; i < 100 && !Game_Manager::Instance()->IsSongReady(); ++i) backend->frame();
        return true;
    }
    void tap_to_start() { click(centre(world().find_path("GamePlay/Canvas_GamePlay/pn_taptostart"))); }
    bool start_first_song() {
        if (!open_first_song()) return false;
        tap_to_start();
        return true;
    }
    thanhSong* row(engine::SceneObject* content, int index) {
        for (auto& child : content->children())
            if (auto* r = child->get_component<thanhSong>(); r && r->indexSong == index) return r;
        return nullptr;
    }

    std::filesystem::path dir;
    std::unique_ptr<GameApp> app;
};

}  // namespace desktop_test
