// The app in the window with the simulated services library: the splash reaches the menu without a watchdog,
// and Escape on the menu is the back key: the exit ad first, then quitting.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include <gtest/gtest.h>
#include <SDL2/SDL.h>

#include "app/game_app.h"
#include "engine/core/scene.h"
#include "engine/headless/virtual_audio_output.h"
#include "engine/io/test_files.h"
#include "engine/simulated/ad_cards.h"
#include "engine/ui/ui_events.h"
#include "engine/ui/ui_rect.h"
#include "engine/io/picture.h"
#include "scenes/scenes.h"
#include "sdk/sdk_settings.h"
#include "shell/demo_script.h"
#include "window_fixture.h"

namespace {

namespace fs = std::filesystem;

// Runs the whole app in a desktop window against simulated services with short delays. The tests
// start the app on the fixture's world, run frames until the splash has given way to the menu, and
// then press Escape with and without an ad card showing. A derived fixture delays the services
// instead, so the splash stays up long enough to test its label and its logo.
class WindowApp : public desktop_test::WindowTest {
protected:
    void SetUp() override {
        options.data_dir = dir.path().string();
        // The app has to exist before the base set-up runs, because services() reads its
        // configuration through this optional.
        app.emplace(options);
        WindowTest::SetUp();
        // The guard covers a base set-up that returned without an open window, since this method
        // carries on after it.
        if (backend && backend->is_open()) backend->adopt_audio_output(std::make_unique<engine::VirtualAudioOutput>());
    }
    void TearDown() override {
        // The window side goes down first, while the app that was started on its world still
        // exists.
        WindowTest::TearDown();
        app.reset();
    }
    desktop_test::WindowServices services() override {
        desktop_test::WindowServices s;
        s.library = app->simulated_services_config(false);
        // Both delays below are 0.05 s, far less than the two seconds or more that frames_until
        // allows.
        s.library.init_seconds = 0.05f;
        s.library.load_seconds = 0.05f;
        return s;
    }
    // Frames until `done` holds, giving the library's thread real time to answer.
    bool frames_until(const std::function<bool()>& done, int max_frames = 400) {
        for (int i = 0; i < max_frames; ++i) {
            // Checked before the frame, so a condition that already holds costs no frame at all.
            if (done()) return true;
            // A false frame means the window is quitting. The condition is asked once more because
            // that last frame may have fulfilled it.
            if (!backend->frame()) return done();
            // Frames alone could run through faster than the library's thread answers; 400 pauses
            // of 5 ms give it at least 2 s.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    }

    // Declared before the app and so destroyed after it: the data directory outlives its user.
    test_files::ScratchDir dir;
    AppOptions options;
    std::optional<GameApp> app;
};

TEST_F(WindowApp, TheSplashReachesTheMenuAndEscapeOffersTheExitAdThenQuits) {
    SDK::settings().client_kind = SDK::ClientKind::Android;
    app->start(world());
    engine::SimulatedServices& services = simulated->services();
    ASSERT_TRUE(frames_until([&] { return world().active_scene()->name() == k_menu_scene; }));
    EXPECT_LT(world().time.time, 7.0) << "no watchdog was waited for";
    ASSERT_TRUE(frames_until([&] { return services.showing(); })) << "the start-up interstitial";
    services.cards().close();
    // Escape must wait for both: with no exit ad loaded the key would quit at once, as the end of
    // this test shows.
    ASSERT_TRUE(frames_until([&] { return services.exit_ad_loaded() && world().find_active_component<DemoScript>(); }));

    backend->key_press(engine::Key::Escape);
    ASSERT_TRUE(frames_until([&] { return services.showing(); })) << "the exit ad";
    EXPECT_FALSE(backend->quitting());
    services.cards().close();
    // Lets the closing of the card take effect, so that the next Escape reaches the menu and not
    // the card.
    backend->run_frames(2);

    backend->key_press(engine::Key::Escape);
    // frame() returns false in the frame that quits, so the result shows that no further frame was
    // needed.
    EXPECT_FALSE(backend->frame()) << "no exit ad left: the back key quits in the frame it arrives";
    EXPECT_TRUE(backend->quitting());
}

TEST_F(WindowApp, EscapeOverAnAdCardClosesTheCardAndNothingElse) {
    SDK::settings().client_kind = SDK::ClientKind::Android;
    app->start(world());
    engine::SimulatedServices& services = simulated->services();
    // Both parts must hold at the same moment: the menu is the active scene and the card already
    // lies over it.
    ASSERT_TRUE(frames_until([&] { return world().active_scene()->name() == k_menu_scene && services.showing(); }))
        << "the start-up interstitial over the menu";
    ASSERT_TRUE(frames_until([&] { return services.exit_ad_loaded() && world().find_active_component<DemoScript>(); }));
    // The wait for the exit ad must not have lost the first card, or Escape would test the menu
    // instead of the card.
    ASSERT_TRUE(services.showing());
    backend->key_press(engine::Key::Escape);
    backend->run_frames(3);
    EXPECT_FALSE(services.showing()) << "the card closed";
    EXPECT_FALSE(backend->quitting());
    // The next back key is the menu's again: the exit ad.
    backend->key_press(engine::Key::Escape);
    EXPECT_TRUE(frames_until([&] { return services.showing(); })) << "the exit ad";
    EXPECT_FALSE(backend->quitting());
}

// The services take their time, so the splash stays up while the pointer moves over it.
class WindowSplash : public WindowApp {
protected:
    desktop_test::WindowServices services() override {
        auto s = WindowApp::services();
        // Longer than the tests run: 150 frames of 20 ms are 3 s of game time.
        s.library.init_seconds = 30.0f;
        return s;
    }
};

// Queues a pointer move for the next frame to pick up. The point comes in screen pixels counted
// from the bottom, while SDL counts from the top: in a window 960 high, y = 100 becomes 860.
void push_mouse_motion(std::uint32_t window, glm::vec2 screen_point, int window_height) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = window;
    e.motion.x = static_cast<int>(screen_point.x);
    e.motion.y = window_height - static_cast<int>(screen_point.y);
    SDL_PushEvent(&e);
}

TEST_F(WindowSplash, ThePrivacyLabelGrowsWhileThePointerIsOverItAndShrinksWhenItLeaves) {
    app->start(world());
    backend->run_frames(2);
    engine::SceneObject* label = world().find_object("Policytxt");
    ASSERT_NE(label, nullptr);
    EXPECT_FLOAT_EQ(label->local_scale().x, 0.9f);
    const glm::vec2 over = engine::UiEvents::screen_center_of(*label);
    // The screen height stands in for the window height, which is right as long as the canvas
    // fills the window at its own size.
    push_mouse_motion(backend->window_id(), over, world().screen.height);
    backend->run_frames(2);
    EXPECT_FLOAT_EQ(label->local_scale().x, 1.0f) << "the pointer is over the label";
    // 300 pixels up is meant to be well clear of the label, with x unchanged.
    push_mouse_motion(backend->window_id(), over + glm::vec2(0.0f, 300.0f), world().screen.height);
    backend->run_frames(2);
    EXPECT_FLOAT_EQ(label->local_scale().x, 0.9f) << "the pointer left it";
}

TEST_F(WindowSplash, AShineSweepsAcrossTheLogoWhileTheServicesStart) {
    const fs::path out = fs::path(TUMBLEROO_BINARY_DIR) / "screenshots";
    fs::create_directories(out);
    app->start(world());
    engine::SceneObject* logo = world().find_object("Logo");
    ASSERT_NE(logo, nullptr);
    // The logo's pixels, frame after frame: the shine moves over them, so they change.
    auto logo_pixels = [&] {
        const engine::Picture canvas = backend->read_canvas();
        const auto box = logo->get_component<engine::UiRect>()->screen_rect();
        long long sum = 0;
        for (int y = static_cast<int>(box.min.y); y < static_cast<int>(box.max.y); ++y)
            for (int x = static_cast<int>(box.min.x); x < static_cast<int>(box.max.x); ++x) {
                // Picture rows start at the top and screen y at the bottom: with a height of 960,
                // y = 0 is row 959.
                const int row = canvas.height - 1 - y;
                // The logo's rectangle may reach past the canvas; reading there would run outside
                // the pixel data.
                if (x < 0 || row < 0 || x >= canvas.width || row >= canvas.height) continue;
                const std::uint8_t* p = &canvas.rgba[(static_cast<std::size_t>(row) * canvas.width + x) * 4];
                sum += p[0] + p[1] + p[2];
            }
        return sum;
    };
    std::vector<long long> seen;
    for (int frame = 0; frame < 150; ++frame) {
        backend->frame();
        // Every fifth frame from frame 0 gives 30 samples, so the list is not empty when the
        // extremes are taken.
        if (frame % 5 == 0) seen.push_back(logo_pixels());
        if (frame == 50) backend->save_screenshot((out / "splash_1s.png").string());
    }
    backend->save_screenshot((out / "splash_3s.png").string());
    const auto [least, most] = std::minmax_element(seen.begin(), seen.end());
    // The bound is relative: if the brightest sum is 1,000,000, the darkest must lie more than
    // 20,000 below it.
    EXPECT_GT(static_cast<double>(*most - *least), 0.02 * static_cast<double>(*most)) << "the logo never changed";
}

}  // namespace
