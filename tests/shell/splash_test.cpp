// The splash's launch: the services start-up calls, the timeline of library reports, watchdogs and the popup,
// the menu loaded exactly once, the more-apps list, and reports that arrive off the main loop.
#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/io/log.h"
#include "engine/platform/java_bridge.h"
#include "shell_fixture.h"

namespace {

using engine::JavaValue;
using SDK::Android::Utils;
using shell_test::SplashTest;

// Runs the splash from creation to the menu, with the test playing the services library and the
// player. Creation starts the services, and the first frame starts the rewarded network and plans
// the notifications. The library's report then leads to an ad request, and the ad's outcome leads
// to the menu. If either stays silent for seven seconds, a popup offers a button that goes on to
// the menu. Reports are raised on another thread and take effect in the next frame, so a test has
// to step after each one before it looks at the result.
TEST_F(SplashTest, CreationStartsTheServicesInOrderWithTheSettingsValues) {
    start_splash();
    const auto& ids = SDK::settings().ids;
    std::vector<std::string> methods;
    for (const auto& c : bridge.calls())
        if (c.is_static) methods.push_back(c.method);
    EXPECT_EQ(methods, (std::vector<std::string>{"initializeF", "setDefaultAds", "init"}));
    // The comparison above has shown that both methods were called exactly once, so neither check
    // below can be skipped unnoticed.
    for (const auto& c : bridge.calls()) {
        if (c.method == "setDefaultAds") {
            EXPECT_EQ(c.args, (std::vector<JavaValue>{bridge.current_activity(), "admob", ids.ad_unit_id, std::int32_t{1},
                                                      std::int32_t{1}, std::int32_t{0}, std::int32_t{0}, std::int32_t{0},
                                                      std::int32_t{0}}));
        }
        if (c.method == "init") {
            ASSERT_EQ(c.args.size(), 6u);
            EXPECT_EQ(c.args[2], JavaValue(ids.analytics_id));
            EXPECT_EQ(c.args[3], JavaValue(ids.analytics_app_id));
            EXPECT_EQ(c.args[4], JavaValue(ids.analytics_key));
        }
    }
    EXPECT_NE(ConstantSdk::sdkControl, nullptr);
    EXPECT_FALSE(popup_shown());
}

TEST_F(SplashTest, TheFirstFrameStartsTheRewardedNetworkAndPlansTheNotifications) {
    start_splash();
    hb().step();
    EXPECT_TRUE(hb().rewarded_ads().initialised());
    EXPECT_EQ(hb().rewarded_ads().game_id(), SDK::settings().ids.rewarded_game_id);
    EXPECT_FALSE(hb().rewarded_ads().test_mode());
    // At 07:00 the plan has two rows for today and the seven of every launch.
    EXPECT_EQ(count_calls(SDK::settings().ids.notification_plugin_class, "startSpecial"), 9) << "a launch at 07:00";
}

TEST_F(SplashTest, WhileTheServicesLibraryStartsTheSplashShowsAndItsStartWaitsThenGoesOutInOrder) {
    // Has to come before the splash is built, as creation itself makes the first calls.
    engine::hold_java_bridge();
    start_splash();
    hb().step(3);
    EXPECT_TRUE(bridge.calls().empty()) << "a call went out before the library's bridge was there";
    EXPECT_FALSE(hb().rewarded_ads().initialised());
    EXPECT_EQ(ConstantSdk::sdkControl, nullptr);

    // No frame is stepped after the release, so both the creation calls and the overdue
    // first-frame work have to run inside it.
    engine::release_java_bridge();
    std::vector<std::string> methods;
    for (const auto& c : bridge.calls())
        if (c.is_static) methods.push_back(c.method);
    ASSERT_GE(methods.size(), 3u);
    // Only the first three are compared, because the first-frame work runs in the same release and
    // may add static calls of its own.
    EXPECT_EQ(std::vector<std::string>(methods.begin(), methods.begin() + 3),
              (std::vector<std::string>{"initializeF", "setDefaultAds", "init"}));
    EXPECT_TRUE(hb().rewarded_ads().initialised()) << "the first frame has passed: the networks start with it";
    EXPECT_EQ(count_calls(SDK::settings().ids.notification_plugin_class, "startSpecial"), 9);
    EXPECT_NE(ConstantSdk::sdkControl, nullptr);
}

// One launch: when the library reports what, when the player presses the popup's button, and what they see.
struct Event {
    // Events of one timeline must be in ascending order: the loop looks only at the next one, so
    // an early event behind a later one would be held back.
    double at;  // seconds of game time after the splash's creation
    enum Kind { Finish, AdLoaded, AdError, Press } kind;
};

struct Timeline {
    const char* name;
    std::vector<Event> events;
    std::optional<double> popup_at;  // when the popup first shows; nullopt: never
    bool ad_shown;
    double menu_at;  // the menu is built once, at this time
};

TEST_F(SplashTest, LaunchTimelineLoadsTheMenuOnceWhateverComesFirst) {
    // Several cases end with an event that must have no effect: a press at 9.0 after the menu has
    // loaded at 3.0, a second press at 8.6 after the one at 8.5, a press at 6.0 before the popup
    // shows at 7.0. They would show up as a second menu build or as a wrong time.
    const Timeline cases[] = {
        {"library ready, the ad loads", {{1.0, Event::Finish}, {3.0, Event::AdLoaded}, {9.0, Event::Press}},
         std::nullopt, true, 3.0},
        {"library ready, the ad fails", {{1.0, Event::Finish}, {2.0, Event::AdError}}, std::nullopt, false, 2.0},
        // The report reaches the splash in the next frame, 1.02 s: its watchdog starts there.
        {"the ad stays silent past 7 s", {{1.0, Event::Finish}, {8.5, Event::Press}, {8.6, Event::Press}}, 8.02, false,
         8.5},
        {"the library stays silent past 7 s", {{6.0, Event::Press}, {7.5, Event::Press}}, 7.0, false, 7.5},
        {"a late report after the popup still goes on", {{7.5, Event::Finish}, {8.0, Event::AdLoaded}, {9.0, Event::Press}},
         7.0, true, 8.0},
        {"the button first, then a late ad", {{7.2, Event::Press}, {7.3, Event::Finish}, {7.4, Event::AdLoaded}}, 7.0,
         false, 7.2},
    };
    for (const Timeline& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives each case its own clock starting at zero, and forgets the calls and menu builds of
        // the case before, which the counts below rely on.
        restart();
        start_splash();
        std::optional<double> popup_at;
        std::size_t next = 0;
        const double step = hb().config().step_seconds;
        // 600 frames of 0.02 s are 12 s, beyond the last event at 9.0 and the latest watchdog at
        // 8.02, so a second menu load would have time to appear.
        for (int frame = 0; frame < 600; ++frame) {
            const double now = world().time.time;
            // Game time is a sum of small steps and can end up just under 1.0; without the
            // tolerance the event would slip by a frame. The while loop lets events that fall due
            // together go out in the same frame.
            while (next < c.events.size() && c.events[next].at <= now + 1e-9) {
                switch (c.events[next].kind) {
                    case Event::Finish:
                        library_finishes_init();
                        break;
                    case Event::AdLoaded:
                        // In the last case the button has left the splash before the library
                        // reports, so there may be no ad listener to call, and library_reports()
                        // fails the test when it finds none.
                        if (bridge.last_proxy(Utils::AdsListenerClassName()))
                            library_reports(Utils::AdsListenerClassName(), "onLoaded", {"start_app"});
                        break;
                    case Event::AdError:
                        library_reports(Utils::AdsListenerClassName(), "onError", {"start_app", "no fill"});
                        break;
                    case Event::Press: press_start_button(); break;
                }
                ++next;
            }
            hb().step();
            if (!popup_at && popup_shown()) popup_at = world().time.time;
        }
        ASSERT_EQ(menu_builds.size(), 1u);
        // The menu may come up to two frames after its event, since a report is handed over in one
        // frame and the load follows. The popup below gets half a frame, so it must show in the
        // exact one: 8.00 would fail where 8.02 is expected.
        EXPECT_NEAR(menu_builds[0], c.menu_at, 2.5 * step);
        if (c.popup_at) {
            ASSERT_TRUE(popup_at.has_value());
            EXPECT_NEAR(*popup_at, *c.popup_at, 0.5 * step);
        } else {
            EXPECT_FALSE(popup_at.has_value());
        }
        EXPECT_EQ(count_calls(Utils::AdsClassName(), "showAds"), c.ad_shown ? 1 : 0);
        if (c.ad_shown) {
            // The count was taken inside the menu's builder, so it shows the order of the two and
            // not just that both happened.
            EXPECT_EQ(show_calls_at_menu, 1) << "the ad is asked for before the menu loads";
        }
    }
}

TEST_F(SplashTest, APressBeforeAnyWatchdogFiredDoesNothing) {
    start_splash();
    hb().step(10);
    press_start_button();
    hb().step(10);
    EXPECT_TRUE(menu_builds.empty());
    // The button has no listener yet, so the press had nothing to trigger.
    EXPECT_TRUE(splash()->btnStartGame->on_click.empty());
}

TEST_F(SplashTest, AnOffThreadOnFinishReachesTheSplashOnlyThroughTheMainLoop) {
    sdk_test::LogCapture log;
    start_splash();
    hb().step();
    const std::thread::id main_thread = std::this_thread::get_id();
    std::vector<std::thread::id> handled_on;
    // The listener runs on the thread that writes the line, so the thread it notes is the one that
    // handled the report.
    const int id = engine::log::subscribe([&](engine::LogLevel, const std::string& line) {
        if (line.rfind("Finish init sdk", 0) == 0) handled_on.push_back(std::this_thread::get_id());
    });
    // Returns only after the library's thread has been joined, so anything the splash did directly
    // on that thread would already be visible in the checks below.
    library_reports(Utils::SDKListenerClassName(), "onFinish", {std::int32_t{0}, ""});
    // The library's thread is done: the splash has only been handed the report.
    EXPECT_EQ(splash()->interAdControl, nullptr);
    EXPECT_TRUE(handled_on.empty());
    EXPECT_EQ(count_calls(Utils::AdsClassName(), "loadAds"), 0);
    hb().step();
    // Comes before the asserts: a failed one leaves the test at once, and the listener would keep
    // a reference to a vector that is gone.
    engine::log::unsubscribe(id);
    ASSERT_EQ(handled_on.size(), 1u);
    EXPECT_EQ(handled_on[0], main_thread);
    EXPECT_NE(splash()->interAdControl, nullptr);
    EXPECT_EQ(count_calls(Utils::AdsClassName(), "loadAds"), 1);
    const auto lines = log.lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Finish init sdk 0  "), lines.end()) << "0 and \"\" are a report too";
}

TEST_F(SplashTest, AFailingServicesStartIsLoggedAndGoesStraightToTheMenu) {
    sdk_test::LogCapture log;
    // Scripted before the splash exists, because init is called during its creation.
    bridge.set_error(Utils::SDKNewClassName(), "init", "services library missing");
    start_splash();
    hb().step(2);
    ASSERT_EQ(menu_builds.size(), 1u);
    const auto errors = log.errors();
    EXPECT_NE(std::find(errors.begin(), errors.end(), "Crash : services library missing"), errors.end());
    EXPECT_FALSE(ConstantSdk::listMoreApp.has_value());
    // 400 frames are 8 s, longer than the 7 s watchdog.
    hb().step(400);
    EXPECT_EQ(menu_builds.size(), 1u) << "the stopped watchdog never fires";
}

TEST_F(SplashTest, TheMoreAppsTextBecomesTheCrossPromotionList) {
    struct Case {
        const char* name;
        JavaValue text;
        std::optional<std::vector<std::string>> names;  // nullopt: no list at all
    };
    // A null result and a bad text differ: null leaves the list unset, while text that cannot be
    // parsed gives a list with no entries. An unknown member such as "extra" is ignored, and a
    // missing one does not drop the app.
    const Case cases[] = {
        {"three apps in array order",
         R"([{"icon":"i1","name":"One","id":"1","package_name":"p.one","url":"u1","extra":5},
             {"icon":"i2","name":"Two","id":"2","package_name":"p.two","url":"u2"},
             {"icon":"i3","name":"Three","id":"3","package_name":"p.three","url":"u3"}])",
         std::vector<std::string>{"One", "Two", "Three"}},
        {"no text at all", nullptr, std::nullopt},
        {"empty text", "", std::vector<std::string>{}},
        {"unparsable text", "[{oops", std::vector<std::string>{}},
        {"a member missing", R"([{"name":"Lonely"}])", std::vector<std::string>{"Lonely"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        // Follows restart(), which clears scripted results, and precedes the library's report,
        // after which the text is read.
        bridge.set_result(Utils::AdsClassName(), "getMoreApp", c.text);
        start_splash();
        hb().step();
        library_finishes_init();
        hb().step();
        // Stops the test before the loop below could dereference a list that is not there.
        ASSERT_EQ(ConstantSdk::listMoreApp.has_value(), c.names.has_value());
        if (!c.names) continue;
        std::vector<std::string> names;
        for (const MoreAppObject& app : *ConstantSdk::listMoreApp) {
            names.push_back(app.name);
            EXPECT_FALSE(app.info.has_value());
            EXPECT_FALSE(app.status.has_value());
        }
        EXPECT_EQ(names, *c.names);
        if (names.size() == 3) {
            const MoreAppObject& second = (*ConstantSdk::listMoreApp)[1];
            EXPECT_EQ(second.icon, "i2");
            EXPECT_EQ(second.id, "2");
            EXPECT_EQ(second.package_name, "p.two");
            EXPECT_EQ(second.url, "u2");
        }
        if (names.size() == 1) {
            EXPECT_EQ((*ConstantSdk::listMoreApp)[0].url, "");
        }
    }
}

TEST_F(SplashTest, PauseResumeAndQuitAreReportedToTheLibrary) {
    sdk_test::LogCapture log;
    start_splash();
    hb().step();
    // Drops the start-up calls, so that init on the same class does not appear in the list
    // compared below.
    bridge.clear_calls();
    world().app_paused(true);
    world().app_paused(false);
    world().app_quits();
    std::vector<std::string> methods;
    for (const auto& c : bridge.calls())
        if (c.class_name == Utils::SDKNewClassName()) methods.push_back(c.method);
    // Quitting has no method of its own here: the library sees it as a second onPause.
    EXPECT_EQ(methods, (std::vector<std::string>{"onPause", "onResume", "onPause"}));
    const auto lines = log.lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "ONPaused"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "OnResume"), lines.end());
}

}  // namespace
