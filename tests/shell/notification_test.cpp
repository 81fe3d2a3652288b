// The week of notifications a launch plans, and what the plugin and the prefs store see of it.
#include <gtest/gtest.h>

#include "engine/io/prefs.h"
#include "engine/ui/text.h"
#include "engine/platform/recording_java_bridge.h"
#include "sdk/sdk_settings.h"
#include "sdk/sdk_test_support.h"
#include "shell/my_notification.h"
#include "shell/notification_schedule.h"
#include "shell/test_push.h"
#include "shell_fixture.h"

namespace {

using engine::JavaValue;

// Checks the notifications planned at launch from three sides: the pure plan for a given time of
// day, the calls the Java plugin receives, and the identifiers kept in the prefs store. Times are
// milliseconds since midnight, while planned delays are whole seconds. The stored identifiers are
// what links one launch to the next: a launch reads them, cancels them through the plugin, and
// only then plans and stores a new series. The plan tests need no fixture; the others install a
// prefs store and a recording bridge first, and the relaunch tests run the whole splash.
constexpr std::int64_t hms(int h, int m, int s) { return ((h * 60LL + m) * 60 + s) * 1000; }

struct Row {
    const char* callBack;
    const char* text;
    int timeDelay;
};

TEST(NotificationSchedule, LaunchTimesGiveTheirRowsTextsCallBacksAndDelays) {
    const char* k_thanks = "Thank you for download my game. Do you want to play game now?";
    const char* k_reward = "Start game to get reward now !";
    const char* k_relax_today = "Hey! It's time for relax. ";
    // The delays here are placeholders: they depend on the launch time, and the loop below fills
    // them in for each case.
    const Row k_always[] = {
        {"d1", "Now you can get back to finish mission.", 0},
        {"d1-1", "Go get your daily reward !", 0},
        {"d1-2", "Ready to return for an adventure ?", 0},
        {"d2", "Don't forget to get your Reward from Gift Box. It has so much benefit for you!", 0},
        {"d3", "Don't forget to relax your mind", 0},
        {"d5", "Hey! It's time for relax.", 0},
        {"d7", "Thank you for download my game.Do you want to play game now?", 0},
    };
    // Targets after today's 08:00 in milliseconds: tomorrow 08:00, 11:59:59.997, 20:00, +2, +3, +5, +7 days.
    const std::int64_t k_always_targets[] = {86'400'000, 100'799'997, 129'600'000, 172'800'000,
                                             259'200'000, 432'000'000, 604'800'000};
    struct Case {
        const char* name;
        std::int64_t now;
        std::vector<Row> first;  // the rows before the seven of every launch
    };
    // The 12:00:28 row and the 20:00 row both appear up to 08:59; from 09:00 only the 20:00 one is
    // left, with another text, and at 15:00 there is none. For 10:30, 34200 s is 9.5 hours, which
    // gives 20:00. The half-second case pins the fraction of the noon target: 43228 s after
    // 00:00:00.500, with delays cut to whole seconds, puts it at 12:00:28.5 or later, where the
    // 07:00 case alone would also accept 12:00:28.0.
    const Case cases[] = {
        {"07:00:00", hms(7, 0, 0), {{"d1", k_thanks, 18028}, {"d1-1", k_reward, 46800}}},
        {"08:59", hms(8, 59, 0), {{"d1", k_thanks, 10888}, {"d1-1", k_reward, 39660}}},
        {"09:00", hms(9, 0, 0), {{"d1-1", k_relax_today, 39600}}},
        {"10:30", hms(10, 30, 0), {{"d1-1", k_relax_today, 34200}}},
        {"15:00", hms(15, 0, 0), {}},
        {"00:00:00.500", 500, {{"d1", k_thanks, 43228}, {"d1-1", k_reward, 71999}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Row> expected = c.first;
        for (std::size_t i = 0; i < std::size(k_always); ++i) {
            Row r = k_always[i];
            // The target counts from 08:00, so eight hours are added to reach midnight. For 10:30
            // the first row is (28,800,000 + 86,400,000 - 37,800,000) / 1000 = 77,400 s, or 21.5
            // hours. The division drops the remainder: the 11:59:59.997 target gives 91,799 s and
            // not 91,800.
            r.timeDelay = static_cast<int>((8 * 3'600'000 + k_always_targets[i] - c.now) / 1000);
            expected.push_back(r);
        }
        const auto plan = plan_notifications(c.now);
        // An assert, because the loop below indexes both lists by the plan's size.
        ASSERT_EQ(plan.size(), expected.size());
        for (std::size_t i = 0; i < plan.size(); ++i) {
            SCOPED_TRACE("row " + std::to_string(i + 1));
            EXPECT_EQ(plan[i].callBack, expected[i].callBack);
            EXPECT_EQ(plan[i].text, expected[i].text);
            EXPECT_EQ(plan[i].timeDelay, expected[i].timeDelay);
        }
    }
}

class NotificationsTest : public ::testing::Test {
protected:
    void SetUp() override { engine::set_prefs(&store); }
    // Runs before the members are destroyed, so the handles are dropped while the bridge still
    // exists, and the global prefs pointer is cleared before the store it points to goes away.
    void TearDown() override {
        MyNotification::forget_handles();
        engine::set_prefs(nullptr);
    }

    // Keeps the order of the calls but drops those to other Java classes, so tests can index the
    // plugin's calls directly.
    std::vector<engine::JavaCall> plugin_calls() const {
        std::vector<engine::JavaCall> out;
        for (const auto& c : bridge.calls())
            if (c.class_name == SDK::settings().ids.notification_plugin_class) out.push_back(c);
        return out;
    }

    engine::Prefs store;
    // Declared before the scope that installs it: members are destroyed in reverse, so the bridge
    // is uninstalled before it dies.
    engine::RecordingJavaBridge bridge;
    engine::ScopedJavaBridge scoped{bridge};
};

TEST_F(NotificationsTest, ThePanelsPushesCallThePluginWithTheContextFirstAndStoreTheirIdentifiers) {
    TestPush panel;
    panel.OnPushClick();
    panel.OnPushSpecialClick();
    const auto calls = plugin_calls();
    ASSERT_EQ(calls.size(), 2u);
    const JavaValue context = bridge.application_context();
    // The identifiers are not known in advance, so the expected arguments are built from what was
    // stored. This ties the number the plugin got to the one a later launch will cancel.
    const auto stored = NotificationData::GetInstance().notificationID;
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(calls[0].method, "start");
    EXPECT_EQ(calls[0].args, (std::vector<JavaValue>{context, stored[0], "This is tittle", "Day la mo ta cua noti",
                                                     std::int32_t{1}, std::int32_t{5}, "normal noti"}));
    EXPECT_EQ(calls[1].method, "startSpecial");
    EXPECT_EQ(calls[1].args, (std::vector<JavaValue>{context, stored[1], "This is tittle1", "Day la mo ta cua noti1",
                                                     std::int32_t{1}, std::int32_t{5}, "special noti"}));
    for (std::int32_t id : stored) EXPECT_GE(id, 0);
    // The exact text matters because it outlives the app run: a later launch has to parse it to
    // find what to cancel.
    EXPECT_EQ(store.get_string("notification_data"),
              "{\"notificationID\":[" + std::to_string(stored[0]) + "," + std::to_string(stored[1]) + "]}");
}

TEST_F(NotificationsTest, CancellingCallsThePluginOncePerStoredIdentifierThenEmptiesTheList) {
    store.set_string("notification_data", "{\"notificationID\":[11,22,33]}");
    TestPush panel;
    // Clearing the display comes first and must leave the stored list alone; otherwise the three
    // cancel calls after it would have nothing to work from.
    panel.OnCalcelDisplay();
    panel.OnCancelPlanNoti();
    const auto calls = plugin_calls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].method, "clearAllNotification");
    EXPECT_EQ(calls[0].args, std::vector<JavaValue>{bridge.application_context()});
    // Call 0 is the clearing, so identifier i is in call i + 1: 11, 22, 33. Cancelling passes the
    // activity, where clearing passes the application context.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(calls[static_cast<std::size_t>(i) + 1].method, "CancelScheduledNotification");
        EXPECT_EQ(calls[static_cast<std::size_t>(i) + 1].args,
                  (std::vector<JavaValue>{bridge.current_activity(), std::int32_t{11 * (i + 1)}}));
    }
    EXPECT_TRUE(NotificationData::GetInstance().notificationID.empty());
}

TEST_F(NotificationsTest, AMissingEmptyOrUnreadableStoredValueIsAnEmptyList) {
    // The last two values are valid JSON of the wrong shape: a number where the list belongs, and
    // an array where the object belongs. Nothing is reset between rounds, so GetInstance() has to
    // follow the store's current value.
    for (const char* value : {"", "not json", "{\"notificationID\":7}", "[1,2]"}) {
        SCOPED_TRACE(value);
        store.set_string("notification_data", value);
        EXPECT_TRUE(NotificationData::GetInstance().notificationID.empty());
    }
    store.delete_key("notification_data");
    EXPECT_TRUE(NotificationData::GetInstance().notificationID.empty());
}

TEST_F(NotificationsTest, TheLaunchCallBackIsHandedOutOnce) {
    TestPush panel;
    engine::Text text;
    panel.textCallBack = &text;
    panel.OnGetCallBack();
    EXPECT_EQ(text.text(), "Call back: ");
    bridge.set_launch_extra("call_back", "d2");
    panel.OnGetCallBack();
    EXPECT_EQ(text.text(), "Call back: d2");
    EXPECT_EQ(MyNotification::GetNotificationCallback(), "") << "the extra is consumed";
}

// Two launches of the app through the splash: the second cancels exactly what the first planned.
using RelaunchTest = shell_test::SplashTest;

TEST_F(RelaunchTest, ASecondLaunchCancelsEveryIdentifierOfTheFirstBeforePlanningAnew) {
    const std::string plugin = SDK::settings().ids.notification_plugin_class;
    auto& first = start_splash();
    // Replaces the fixture's 07:00 clock after the splash is built but before the first frame,
    // which is when the plan is made.
    first.clock = [] { return hms(10, 30, 0); };
    hb().step();
    const auto planned = NotificationData::GetInstance().notificationID;
    ASSERT_EQ(planned.size(), 8u);
    // Two planned rows carry d1-1, today's and tomorrow's, so the call back alone is not enough:
    // argument 5, the delay, must match as well. 34200 s after 10:30 is 20:00.
    bool first_is_today = false;
    for (const auto& c : bridge.calls())
        if (c.method == "startSpecial" && c.args.size() == 7)
            first_is_today = first_is_today || (c.args[6] == JavaValue("d1-1") && c.args[5] == JavaValue(std::int32_t{34200}));
    EXPECT_TRUE(first_is_today) << "the first is d1-1 at 20:00 today";

    restart();  // the prefs store is kept: it is the phone's storage
    start_splash().clock = [] { return hms(15, 0, 0); };
    hb().step();
    std::vector<std::int32_t> cancelled;
    int sent_before_cancelled = 0;
    for (const auto& c : bridge.calls()) {
        if (c.class_name != plugin) continue;
        if (c.method == "CancelScheduledNotification") cancelled.push_back(c.args.at(1).as_int());
        // Counts a new notification sent while any of the old identifiers is still waiting to be
        // cancelled.
        if (c.method == "startSpecial" && cancelled.size() < planned.size()) ++sent_before_cancelled;
        if (c.method == "startSpecial") {
            EXPECT_EQ(c.args.at(2), JavaValue("Tumbleroo")) << "the splash's GameTitle";
        }
    }
    EXPECT_EQ(cancelled, planned);
    EXPECT_EQ(sent_before_cancelled, 0);
    const auto now_stored = NotificationData::GetInstance().notificationID;
    // Seven rows for 15:00, not fifteen: the new series replaces the eight old identifiers and is
    // not appended to them.
    EXPECT_EQ(now_stored.size(), 7u);
}

TEST_F(RelaunchTest, IdentifiersThatCouldNotBeCancelledStayStoredAndNoSecondSeriesIsPlanned) {
    const std::string plugin = SDK::settings().ids.notification_plugin_class;
    start_splash().clock = [] { return hms(10, 30, 0); };
    hb().step();
    const auto planned = NotificationData::GetInstance().notificationID;
    ASSERT_EQ(planned.size(), 8u);
    auto sent = [&] {
        int n = 0;
        // The comparison adds 0 or 1. restart() clears the recorded calls, so the count covers the
        // current launch only.
        for (const auto& c : bridge.calls()) n += c.class_name == plugin && c.method == "startSpecial";
        return n;
    };

    // The plugin refuses to cancel: the first series is still due, so it is kept and not doubled.
    restart();
    // Set after restart(), which would wipe the scripted error, and before the first frame, which
    // tries to cancel.
    bridge.set_error(plugin, "CancelScheduledNotification", "java.lang.IllegalStateException");
    start_splash().clock = [] { return hms(10, 30, 0); };
    hb().step();
    EXPECT_EQ(NotificationData::GetInstance().notificationID, planned);
    EXPECT_EQ(sent(), 0);

    // The next launch that can cancel them does, and plans a fresh series.
    restart();  // the script is forgotten: the plugin cancels again
    start_splash().clock = [] { return hms(10, 30, 0); };
    hb().step();
    std::vector<std::int32_t> cancelled;
    for (const auto& c : bridge.calls())
        if (c.class_name == plugin && c.method == "CancelScheduledNotification")
            cancelled.push_back(c.args.at(1).as_int());
    EXPECT_EQ(cancelled, planned);
    EXPECT_EQ(sent(), 8);
    EXPECT_EQ(NotificationData::GetInstance().notificationID.size(), 8u);
}

}  // namespace
