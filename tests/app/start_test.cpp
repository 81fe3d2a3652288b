// The app's start on the splash with the simulated services library on its own thread, walked by the autoplayer:
// a library that answers brings the menu without a watchdog (the start-up ad's card closed by a tap), a silent
// one gets the popup after 7 s and its button goes on, and the analytics key never shows in the log.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/game_app.h"
#include "app/autoplayer.h"
#include "app/touch_sink.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/headless/headless_backend.h"
#include "engine/io/log.h"
#include "engine/io/test_files.h"
#include "engine/platform/log_window.h"
#include "data/database.h"
#include "menu/controll_menu.h"
#include "engine/simulated/ad_cards.h"
#include "scenes/splash_scene.h"
#include "sdk/sdk_settings.h"
#include "shell/debugger_window.h"
#include "shell/spl_page_control.h"

namespace {

struct AppStart : ::testing::Test {
    // Starts the app with these options and walks it past the splash; returns the walk's frame count.
    void start(bool services_answer) {
        options.data_dir = dir.path().string();
        options.services_answer = services_answer;
        app.emplace(options);
        services.emplace(hb.world(), *app);
        app->start(hb.world());
    }
    void TearDown() override {
        services.reset();
        app.reset();
    }
    engine::World& world() { return hb.world(); }
    splPageControl* splash() { return world().find_active_component<splPageControl>(); }

    test_files::ScratchDir dir;
    AppOptions options;
    engine::HeadlessBackend hb;
    std::optional<GameApp> app;
    std::optional<HeadlessServices> services;
    BackendTouches touches{hb};
    int frame_after_splash = 0;
};

TEST_F(AppStart, AnAnsweringLibraryLeadsPastTheSplashWithoutAWatchdog) {
    std::vector<std::string> lines;
    const int id = engine::log::subscribe([&](engine::LogLevel, const std::string& line) { lines.push_back(line); });
    start(true);
    ASSERT_EQ(world().active_scene()->name(), k_splash_scene);
    Autoplayer player(world(), touches, {}, &services->library().cards());
    bool card_seen = false;
    // The start-up interstitial shows in the frame after the splash has gone: step a little past it.
    for (int frame = 0; frame < 50 && !player.finished() && (splash() || frame_after_splash++ < 10); ++frame) {
        hb.step();
        card_seen = card_seen || services->library().cards().showing();
        player.after_frame();
    }
    engine::log::unsubscribe(id);
    ASSERT_EQ(splash(), nullptr) << "still on the splash after a second";
    EXPECT_TRUE(card_seen) << "the start-up interstitial was shown";
    EXPECT_EQ(world().active_scene()->name(), "Menu");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "dddddd"), lines.end());

    const std::string& key = SDK::settings().ids.analytics_key;
    ASSERT_FALSE(key.empty());
    for (const std::string& line : lines) EXPECT_EQ(line.find(key), std::string::npos) << line;
    auto* log_window = world().find_active_component<DebuggerWindow>();
    ASSERT_NE(log_window, nullptr) << "the log window outlives the splash";
    EXPECT_NE(log_window->Log.find("Finish init sdk"), std::string::npos);
    EXPECT_EQ(log_window->Log.find(key), std::string::npos);

    const auto schedule = services->library().schedule();
    EXPECT_GE(schedule.size(), 7u);
    EXPECT_LE(schedule.size(), 9u);
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "notifications.json"));
}

TEST_F(AppStart, ASilentLibraryShowsThePopupAfterSevenSecondsAndItsButtonGoesOn) {
    start(false);
    double popup_at = -1.0;
    Autoplayer player(world(), touches, {}, &services->library().cards());
    for (int frame = 0; frame < 50 * 10 && splash(); ++frame) {
        hb.step();
        if (popup_at < 0.0 && splash() && splash()->popupNetwork->active_in_hierarchy()) popup_at = world().time.time;
        player.after_frame();
    }
    ASSERT_EQ(splash(), nullptr) << "the popup's button was never pressed";
    EXPECT_NEAR(popup_at, 7.0, 0.011);
    hb.step();
    EXPECT_EQ(world().active_scene()->name(), "Menu");
}

TEST(AppRunEnd, EndingAnAppRunDestroysEveryObjectItMadeSoTheNextRunStartsClean) {
    // Two app runs in one process, one after the other, as the tests and benchmarks do.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        test_files::ScratchDir dir;
        AppOptions options;
        options.data_dir = dir.path().string();
        options.ads = false;
        auto hb = std::make_unique<engine::HeadlessBackend>();
        auto app = std::make_unique<GameApp>(options);
        auto services = std::make_unique<HeadlessServices>(hb->world(), *app);
        app->start(hb->world());
        ASSERT_TRUE(hb->step_until([] { return ControllMenu::Instance.get() != nullptr; }, 50));
        EXPECT_EQ(engine::log_windows().size(), 1u) << "this run's log window only";
        EXPECT_TRUE(database::Instance);
        services.reset();
        hb.reset();
        app.reset();
        EXPECT_TRUE(engine::log_windows().empty()) << "the log window left with its world";
        EXPECT_FALSE(database::Instance);
        EXPECT_FALSE(ControllMenu::Instance);
    }
}

}  // namespace
