// The app's start on the splash with the simulated services library on its own thread: a library that answers
// brings the next scene without a watchdog (the start-up ad's card closed by a tap), a silent one gets the
// popup after 7 s, and the analytics key never shows in the log.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/game_app.h"
#include "app/splash_walk.h"
#include "app/touch_sink.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/headless/headless_backend.h"
#include "engine/io/log.h"
#include "engine/io/test_files.h"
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
    BackendTouches<engine::HeadlessBackend> touches{hb};
};

TEST_F(AppStart, AnAnsweringLibraryLeadsPastTheSplashWithoutAWatchdog) {
    std::vector<std::string> lines;
    const int id = engine::log::subscribe([&](engine::LogLevel, const std::string& line) { lines.push_back(line); });
    start(true);
    ASSERT_EQ(world().active_scene()->name(), k_splash_scene);
    SplashWalk walk(world(), touches, &services->library().cards());
    bool card_seen = false;
    while (!walk.done()) {
        hb.step();
        card_seen = card_seen || services->library().cards().showing();
        walk.after_frame();
    }
    engine::log::unsubscribe(id);
    ASSERT_FALSE(walk.stuck()) << walk.stuck_reason();
    EXPECT_TRUE(card_seen) << "the start-up interstitial was shown";
    EXPECT_LT(world().time.time, 2.0) << "no watchdog was waited for";
    EXPECT_EQ(world().active_scene()->name(), "GamePlay");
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
    SplashWalk walk(world(), touches, &services->library().cards());
    while (!walk.done()) {
        hb.step();
        if (popup_at < 0.0 && splash() && splash()->popupNetwork->active_in_hierarchy()) popup_at = world().time.time;
        walk.after_frame();
    }
    ASSERT_FALSE(walk.stuck()) << walk.stuck_reason();
    EXPECT_NEAR(popup_at, 7.0, 0.011);
    EXPECT_EQ(world().active_scene()->name(), "GamePlay");
}

}  // namespace
