// One table of the services clients' Java calls and callbacks (interstitials, the services control, the
// library's rewarded video, the banner, the notification plugin), run against the recording bridge and against
// the real Java VM with our services library: both must see the same calls and raise the same events.
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/io/prefs.h"
#include "engine/platform/recording_java_bridge.h"
#include "sdk/android/utils.h"
#include "sdk/api/banner_ad_control.h"
#include "sdk/api/interstitial_ad_control.h"
#include "sdk/api/rewared_ad_control.h"
#include "sdk/api/sdk_control.h"
#include "sdk_test_support.h"
#include "shell/my_notification.h"
#if TUMBLEROO_HAS_JNI
#include "engine/platform/jni_java_bridge.h"
#include "jni_test_support.h"
#endif

namespace {

using engine::JavaValue;
using SDK::Android::Utils;
using SDK::Api::AdListenerEventAgr;
using SDK::Api::InterstitialAdControl;
using SDK::Api::RewaredAdControl;
using SDK::Api::SDKControl;

// The parameter of the whole suite: each test body runs once per value, and the fixture turns the
// value into an installed bridge.
enum class Side { Recording, RealVm };

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// `Side`; without it a failure would show the parameter as a bare value.
void PrintTo(Side side, std::ostream* out) { *out << (side == Side::Recording ? "the recording bridge" : "the real VM"); }

// Turns "com.tumbleroo.services.Journal" into "Journal". For a name without a dot, `rfind` gives
// `npos`, and `npos + 1` wraps to 0, so the whole name comes back unchanged.
std::string simple_name(const std::string& class_name) { return class_name.substr(class_name.rfind('.') + 1); }

// Events as subscribers heard them ("AdLoaded game_over ''"), with the threads they came on.
class Heard {
public:
    // The handlers keep a bare `this`, so a `Heard` has to outlive the events of the control it
    // listens to. The tests declare it before their controls for that reason: locals are destroyed
    // in reverse order.
    void listen(InterstitialAdControl& control) {
        // Makes one handler per event. The inner lambda copies the `name` pointer, which stays
        // valid because string literals are passed in.
        auto record = [this](const char* name) {
            return [this, name](InterstitialAdControl&, const AdListenerEventAgr& args) {
                // `adsType` is expected to be empty. If one is filled, the line gains " adsType!",
                // which no expected line contains, so the comparison fails without a check of its
                // own.
                note(std::string(name) + " " + args.param + " '" + args.error + "'" + (args.adsType.empty() ? "" : " adsType!"));
            };
        };
        control.AdLoaded.add(record("AdLoaded"));
        control.AdError.add(record("AdError"));
        control.AdDismissed.add(record("AdDismissed"));
    }
    void listen(SDKControl& control) {
        control.onFinish.add([this](SDKControl&, const SDK::Api::SDKInitListenerEventArgs& args) {
            note("onFinish " + std::to_string(args.paramInt) + " '" + args.paramString + "'");
        });
    }
    // Three of the four rewarded events carry nothing worth recording, so their line is the bare
    // event name; only the failed load adds text, taken from `param`.
    void listen(RewaredAdControl& control) {
        auto plain = [this](const char* name) { return [this, name](RewaredAdControl&, const SDK::EventArgs&) { note(name); }; };
        control.AdRewardedFinish.add(plain("AdRewardedFinish"));
        control.AdRewardedVideoAdLoaded.add(plain("AdRewardedVideoAdLoaded"));
        control.AdRewardedVideoCloseWithoutRewarded.add(plain("AdRewardedVideoCloseWithoutRewarded"));
        control.AdRewardedVideoAdFailedToLoad.add([this](RewaredAdControl&, const AdListenerEventAgr& args) {
            note("AdRewardedVideoAdFailedToLoad " + args.param);
        });
    }

    // The event and its thread are pushed under one lock, so the two vectors keep the same length
    // and the same index means the same event.
    void note(std::string event) {
        std::lock_guard lock(m_mutex);
        m_events.push_back(std::move(event));
        m_threads.push_back(std::this_thread::get_id());
        m_changed.notify_all();
    }

    // Waits (a generous while: the library answers on its own thread) until `count` events came.
    std::vector<std::string> wait_for(std::size_t count) {
        std::unique_lock lock(m_mutex);
        // A timeout is not reported here: the events that did come are returned, and the caller's
        // comparison fails on the short list. More than `count` may also come back, and a count of
        // 0 returns at once with whatever is there.
        m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_events.size() >= count; });
        return m_events;
    }

    std::vector<std::thread::id> threads() {
        std::lock_guard lock(m_mutex);
        return m_threads;
    }

private:
    // Guards both vectors, which the library's thread fills while the test's thread reads; readers
    // therefore get copies, not references.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_events;
    std::vector<std::thread::id> m_threads;
};

// A callback the services library makes, by method name, on the newest proxy of its interface (the
// interstitial listener's unless named).
struct Report {
    const char* method;
    std::vector<JavaValue> args;
    // Evaluated for each `Report` built without a third member, so {"onLoaded", {"game_over"}}
    // goes to the interstitial listener, while the services and rewarded reports name theirs.
    std::string listener = Utils::AdsListenerClassName();
};

// Hides the difference between the two bridges. A test makes its requests through the ordinary
// controls, then reads the calls with `take_calls` and lets the answers come with
// `library_reports`; both helpers branch on the parameter, so the tables need no branches.
class BridgeAgreementTest : public ::testing::TestWithParam<Side> {
protected:
    void SetUp() override {
        if (GetParam() == Side::RealVm) {
#if TUMBLEROO_HAS_JNI
            REQUIRE_JAVA_VM();
            m_jni = std::make_unique<engine::JniJavaBridge>(jni_test::java()->vm, jni_test::java()->activity);
            m_scoped.emplace(*m_jni);
            m_ads = m_jni->find_class(SDK::Android::Utils::AdsClassName());
            m_journal = m_jni->find_class("com.tumbleroo.services.Journal");
            // The library's classes hold static state that would carry over from an earlier test
            // in the same VM. The reset puts it back, and the result of `take` is thrown away so
            // that old calls are not counted as this test's.
            m_jni->call_static(m_ads, "reset");
            m_jni->call_static(m_journal, "take");
#else
            // A skip in `SetUp` also keeps the test body from running, so no test gets as far as
            // making requests without an installed bridge.
            GTEST_SKIP() << "built without a JDK: only the recording bridge runs the table";
#endif
        } else {
            m_scoped.emplace(m_recording);
        }
    }

    bool real_vm() const { return GetParam() == Side::RealVm; }

    // The library's settings for the next requests: loads succeed or fail, answering at once.
    void set_ads(bool enabled) {
#if TUMBLEROO_HAS_JNI
        // Only the real library needs telling. On the recording bridge the outcome is whatever the
        // test passes to `library_reports`, so a case's flag and its reports must agree: a case
        // with `enabled` false has to list a failure.
        if (real_vm()) {
            m_jni->call_static(m_ads, "configure", {enabled, std::int32_t{0}});
            // These values do not depend on `enabled`: the flag decides about ads, not about the
            // start-up report of the services.
            m_jni->call_static(m_jni->find_class(Utils::SDKNewClassName()), "configure", {std::int32_t{0}, true});
        }
#endif
        (void)enabled;
    }

    // The calls the Java side received since the last look, one line each.
    std::vector<std::string> take_calls() {
        std::vector<std::string> lines;
#if TUMBLEROO_HAS_JNI
        if (real_vm()) {
            // The journal comes as one text with a call per line. An empty text yields no lines at
            // all, which is what a request that makes no call is compared with.
            std::istringstream text(m_jni->call_static(m_journal, "take").as_string());
            for (std::string line; std::getline(text, line);) lines.push_back(line);
            return lines;
        }
#endif
        // The library sees its own classes' calls; the activity's and the intent's are the host's.
        for (const engine::JavaCall& call : m_recording.calls()) {
            // Being static is the whole test for belonging to the library here. A new library call
            // made on an instance would be dropped and have to be let through.
            if (!call.is_static) continue;
            // Rebuilds the journal's own format, for example Ads.loadAds("start_app", activity).
            // For `init` the arguments count from 0 as 193, activity, "FLURRY", "1:app", "secret",
            // listener, so index 4 is the key; the index is tested before `as_string`, which keeps
            // that call away from arguments of other types.
            std::string line = simple_name(call.class_name) + "." + call.method + "(";
            for (std::size_t i = 0; i < call.args.size(); ++i) {
                const JavaValue& arg = call.args[i];
                std::string text = engine::describe(arg);
                // The activity and the context are objects, so their plain description would not
                // match the journal; they are recognised by value and given the words it uses.
                if (arg == JavaValue(m_recording.current_activity())) text = "activity";
                if (arg == JavaValue(m_recording.application_context())) text = "context";
                // The library keeps no analytics key, only that there was one.
                if (call.method == "init" && i == 4 && !arg.as_string().empty()) text = "\"<key>\"";
                line += (i ? ", " : "") + text;
            }
            lines.push_back(line + ")");
        }
        // Emptied after reading, as taking the journal does on the other side; otherwise each case
        // would see the calls of all the cases before it.
        m_recording.clear_calls();
        return lines;
    }

    // What the library reports after a request. The real one makes these calls itself, from its own thread;
    // for the recording bridge the test makes them, from a thread of its own, as the library would.
    void library_reports(const std::vector<Report>& reports) {
        if (real_vm() || reports.empty()) return;
        // The separate thread matters: a test below checks that no event arrives on the test's own
        // thread. The lambda captures by reference, which holds because the thread is joined
        // before this method returns.
        std::thread library([&] {
            for (const Report& r : reports) {
                // Each case makes new controls and listeners, and the newest proxy is the one
                // belonging to the current case. With no proxy the report is dropped, and the test
                // then fails on the missing event once its wait runs out.
                auto proxy = m_recording.last_proxy(r.listener);
                if (proxy) m_recording.invoke_proxy(*proxy, r.method, r.args);
            }
        });
        library.join();
    }

    // The Java failure test changes a class name in the shared SDK settings and does not put it
    // back itself; it relies on this guard.
    sdk_test::SettingsGuard m_settings{SDK::ClientKind::Android};
    engine::RecordingJavaBridge m_recording;
    // Optional because the bridge to install is known only in `SetUp`, once the parameter has been
    // read.
    std::optional<engine::ScopedJavaBridge> m_scoped;
#if TUMBLEROO_HAS_JNI
    std::unique_ptr<engine::JniJavaBridge> m_jni;
    // Filled only for the real VM, so every use stands behind a `real_vm()` check.
    engine::JavaClass m_ads, m_journal;
#endif
};

// One of each control the game makes, on the bridge of the test.
struct Controls {
    InterstitialAdControl interstitial;
    SDKControl services;
    RewaredAdControl rewarded;
    SDK::Api::BannerAdControl banner;
};

TEST_P(BridgeAgreementTest, EveryRequestCrossesWithItsArgumentsInOrder) {
    // Spells a listener argument the way both sides print it, so the expected lines name the
    // interface rather than one particular object.
    auto proxy = [](const std::string& name) { return "proxy<" + name + ">"; };
    const std::string ads_listener = proxy(Utils::AdsListenerClassName()), sdk_listener = proxy(Utils::SDKListenerClassName()),
                      rewarded_listener = proxy(Utils::RewardedListenerClassName());
    struct Case {
        const char* name;
        std::function<void(Controls&)> request;
        std::vector<std::string> calls;
    };
    // Argument order and count are the point, as Java picks the overload by them. `setDefaultAds`
    // passes the activity, three strings and six numbers, ten in all; `setDefaultAdsAllParam`
    // leaves out the placement and passes nine to the same Java method. An empty list of calls
    // demands that nothing crosses.
    const Case cases[] = {
        // interstitials
        {"setAdListener hands a listener", [](Controls& c) { c.interstitial.setAdListener(); },
         {"Ads.setAdListener(" + ads_listener + ")"}},
        {"loadAds: the placement before the activity", [](Controls& c) { c.interstitial.loadAds("start_app"); },
         {"Ads.loadAds(\"start_app\", activity)"}},
        {"loadTimeAds: only the activity", [](Controls& c) { c.interstitial.loadTimeAds(); }, {"Ads.loadAds(activity)"}},
        {"showTimeAds", [](Controls& c) { c.interstitial.showTimeAds(); }, {"Ads.showAds(activity)"}},
        {"LoadAndShowTimeAds only shows", [](Controls& c) { c.interstitial.LoadAndShowTimeAds(); }, {"Ads.showAds(activity)"}},
        {"loadAndShowAds", [](Controls& c) { c.interstitial.loadAndShowAds("game_over"); },
         {"Ads.loadAndShowAds(\"game_over\", activity)"}},
        {"showAds", [](Controls& c) { c.interstitial.showAds("game_over"); }, {"Ads.showAds(\"game_over\", activity)"}},
        {"interstitial showTest makes no call", [](Controls& c) { c.interstitial.showTest("anything"); }, {}},
        // the services control
        {"startSDK: 193 after the activity", [](Controls& c) { c.services.startSDK(); },
         {"SDKNew.start(activity, 193, " + sdk_listener + ")"}},
        {"initSDK: 193 before the activity", [](Controls& c) { c.services.initSDK("FLURRY", "1:app", "secret"); },
         {"SDKNew.init(193, activity, \"FLURRY\", \"1:app\", \"<key>\", " + sdk_listener + ")"}},
        {"initializeFacbookAds", [](Controls& c) { c.services.initializeFacbookAds(); }, {"SDKNew.initializeF(activity)"}},
        {"OnPause passes nothing", [](Controls& c) { c.services.OnPause(); }, {"SDKNew.onPause()"}},
        {"OnResume passes nothing", [](Controls& c) { c.services.OnResume(); }, {"SDKNew.onResume()"}},
        {"initializeFirebaseTracking", [](Controls& c) { c.services.initializeFirebaseTracking("a", "b", "c", "d", "e"); },
         {"FirebaseTracking.initializeAppX(activity, \"a\", \"b\", \"c\", \"d\", \"e\")"}},
        {"LogEventFirebase", [](Controls& c) { c.services.LogEventFirebase("Rate_button", "Click_button"); },
         {"FirebaseTracking.logEvent(activity, \"Rate_button\", \"Click_button\")"}},
        {"exitApp", [](Controls& c) { c.services.exitApp(); }, {"Ads.onBackPress(activity)"}},
        {"showTest", [](Controls& c) { c.services.showTest("hi"); }, {"Ads.showTest(activity, \"hi\")"}},
        {"showExitAds", [](Controls& c) { c.services.showExitAds(); }, {"Ads.showExitAds(activity)"}},
        {"loadExitAds", [](Controls& c) { c.services.loadExitAds(); }, {"Ads.loadExitAds(activity)"}},
        {"isExitAdsLoad passes nothing", [](Controls& c) { c.services.isExitAdsLoad(); }, {"Ads.isExitAdLoaded()"}},
        {"getMoreApp", [](Controls& c) { c.services.getMoreApp(); }, {"Ads.getMoreApp(activity)"}},
        {"getRatingDialog", [](Controls& c) { c.services.getRatingDialog(); }, {"Ads.getRatingDialog(activity)"}},
        {"setDefaultAds: ten arguments",
         [](Controls& c) { c.services.setDefaultAds("start_app", "admob", "id", 1, 2, 3, 4, 5, 6); },
         {"Ads.setDefaultAds(activity, \"start_app\", \"admob\", \"id\", 1, 2, 3, 4, 5, 6)"}},
        {"setDefaultAdsAllParam: nine arguments, the same method",
         [](Controls& c) { c.services.setDefaultAdsAllParam("admob", "id", 1, 1, 0, 0, 0, 0); },
         {"Ads.setDefaultAds(activity, \"admob\", \"id\", 1, 1, 0, 0, 0, 0)"}},
        // the library's rewarded video, with the empty video identifier
        {"setRewardedVideoListener", [](Controls& c) { c.rewarded.setRewardedVideoListener(); },
         {"RewardedActivity.setRewardedVideoListener(" + rewarded_listener + ")"}},
        {"getRewardedAdsInfo", [](Controls& c) { c.rewarded.getRewardedAdsInfo(); },
         {"RewardedActivity.getRewardedAdsInfo(activity)"}},
        {"loadRewarded", [](Controls& c) { c.rewarded.loadRewarded(); }, {"RewardedActivity.loadRewarded(activity, \"\")"}},
        {"loadAndShowRewarded", [](Controls& c) { c.rewarded.loadAndShowRewarded(); },
         {"RewardedActivity.loadAndShowRewarded(activity, \"\")"}},
        {"showRewarded", [](Controls& c) { c.rewarded.showRewarded(); }, {"RewardedActivity.showRewarded(activity)"}},
        // the banner
        {"showBanner", [](Controls& c) { c.banner.showBanner(3); }, {"Ads.showBanner(activity, 3)"}},
        {"hideBanner", [](Controls& c) { c.banner.hideBanner(); }, {"Ads.hideBanner(activity)"}},
    };
    set_ads(false);  // nothing the requests start answers back into the next case
    // One set of controls serves the whole table, so a case must not depend on a fresh control.
    Controls controls;
    // Drops whatever was recorded while the controls were being made, so the first case is
    // compared with its own call alone.
    take_calls();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.request(controls);
        EXPECT_EQ(take_calls(), c.calls);
    }
}

TEST_P(BridgeAgreementTest, TheNotificationPluginIsCalledWithTheContextAndTheStoredIdentifiers) {
    // The parameter is part of the name (0 for the recording bridge, 1 for the real VM), so the
    // two runs do not share a store.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("tumbleroo-bridge-notes-" + std::to_string(static_cast<int>(GetParam())));
    // Clears what an interrupted run may have left; stored identifiers from it would break the
    // count of two below.
    std::filesystem::remove_all(dir);
    engine::Prefs store(dir);
    engine::set_prefs(&store);
    // `MyNotification` is used through static functions, so what it keeps outlives a test.
    // Forgetting it here and at the end stops handles obtained from one bridge being used on the
    // other.
    MyNotification::forget_handles();
    take_calls();

    // The fourth argument chooses the Java method: true gives `startSpecial`, false gives `start`.
    // Both then receive the context, identifier, title, text, 1, delay and callback in the same
    // order.
    MyNotification::SendPush("Tumbleroo", "Go get your daily reward !", 3600, true, "d1-1");
    MyNotification::SendPush("This is tittle", "Day la mo ta cua noti", 5, false, "normal noti");
    // A copy, not a reference: cancelling the schedule empties the stored list, and the
    // identifiers are still needed afterwards. They are not fixed values, so the expected lines
    // are built from them.
    const std::vector<std::int32_t> ids = NotificationData::GetInstance().notificationID;
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(take_calls(), (std::vector<std::string>{
                                "NotificationPlugin.startSpecial(context, " + std::to_string(ids[0]) +
                                    ", \"Tumbleroo\", \"Go get your daily reward !\", 1, 3600, \"d1-1\")",
                                "NotificationPlugin.start(context, " + std::to_string(ids[1]) +
                                    ", \"This is tittle\", \"Day la mo ta cua noti\", 1, 5, \"normal noti\")"}));

    // Clearing the displayed notifications is a single call with the context, while cancelling the
    // scheduled ones is one call per stored identifier, in stored order and with the activity.
    MyNotification::CancelAllDisplayNotification();
    MyNotification::CancelAllScheduleNotification();
    EXPECT_EQ(take_calls(), (std::vector<std::string>{
                                "NotificationPlugin.clearAllNotification(context)",
                                "NotificationPlugin.CancelScheduledNotification(activity, " + std::to_string(ids[0]) + ")",
                                "NotificationPlugin.CancelScheduledNotification(activity, " + std::to_string(ids[1]) + ")"}));
    EXPECT_TRUE(NotificationData::GetInstance().notificationID.empty());
    // A start without a notification has no extra; one launched from a notification hands its callBack
    // over once.
    EXPECT_EQ(MyNotification::GetNotificationCallback(), "");
    // Each side plants the same extra by its own means: the real activity's intent is changed
    // directly, and the recording bridge is told what to answer.
    if (real_vm()) {
#if TUMBLEROO_HAS_JNI
        engine::JavaObject intent = m_jni->call(m_jni->current_activity(), "getIntent").as_object();
        m_jni->call(intent, "putExtra", {"call_back", "d1-1"});
#endif
    } else {
        m_recording.set_launch_extra("call_back", "d1-1");
    }
    // The first read uses the callback up and the second finds nothing, so a launch from a
    // notification cannot be acted on twice.
    EXPECT_EQ(MyNotification::GetNotificationCallback(), "d1-1");
    EXPECT_EQ(MyNotification::GetNotificationCallback(), "");

    MyNotification::forget_handles();
    // `store` is a local object registered by pointer, so it is unregistered before it goes out of
    // scope.
    engine::set_prefs(nullptr);
    std::filesystem::remove_all(dir);
}

TEST_P(BridgeAgreementTest, TheLibrarysAnswersRaiseTheEventsOnTheLibrarysThread) {
    struct Step {
        std::function<void(Controls&)> request;
        std::vector<Report> reports;  // what the library answers to it
    };
    struct Case {
        const char* name;
        bool ads_enabled;
        // Steps run one after another, each waiting for its answers; `heard` is the full list over
        // all of them, so its length must equal the total number of reports.
        std::vector<Step> steps;
        std::vector<std::string> heard;
    };
    const std::string sdk = Utils::SDKListenerClassName(), rewarded = Utils::RewardedListenerClassName();
    // The expected lines follow the format in `Heard`: name, space, placement, space, quoted
    // error. An empty placement therefore leaves two spaces, as in "AdLoaded  ''".
    const Case cases[] = {
        {"a load that succeeds", true,
         {{[](Controls& c) { c.interstitial.loadAds("game_over"); }, {{"onLoaded", {"game_over"}}}}},
         {"AdLoaded game_over ''"}},
        {"a load that fails", false,
         {{[](Controls& c) { c.interstitial.loadAds("start_app"); }, {{"onError", {"start_app", "No fill: ads are off"}}}}},
         {"AdError start_app 'No fill: ads are off'"}},
        {"a loaded ad shown and closed", true,
         {{[](Controls& c) { c.interstitial.loadAds("start_app"); }, {{"onLoaded", {"start_app"}}}},
          {[](Controls& c) { c.interstitial.showAds("start_app"); }, {{"onDismissed", {"start_app"}}}}},
         {"AdLoaded start_app ''", "AdDismissed start_app ''"}},
        {"load and show in one request", true,
         {{[](Controls& c) { c.interstitial.loadAndShowAds("game_over"); },
           {{"onLoaded", {"game_over"}}, {"onDismissed", {"game_over"}}}}},
         {"AdLoaded game_over ''", "AdDismissed game_over ''"}},
        {"the default interstitial reports under no placement", true,
         {{[](Controls& c) { c.interstitial.loadTimeAds(); }, {{"onLoaded", {""}}}},
          {[](Controls& c) { c.interstitial.showTimeAds(); }, {{"onDismissed", {""}}}}},
         {"AdLoaded  ''", "AdDismissed  ''"}},
        {"initSDK reports its start-up once, after the call", true,
         {{[](Controls& c) { c.services.initSDK("FLURRY", "1:app", "secret"); },
           {{"onFinish", {std::int32_t{1}, "ready"}, sdk}}}},
         {"onFinish 1 'ready'"}},
        {"startSDK reports too", true,
         {{[](Controls& c) { c.services.startSDK(); }, {{"onFinish", {std::int32_t{1}, "ready"}, sdk}}}},
         {"onFinish 1 'ready'"}},
        {"the library's rewarded video loaded and watched", true,
         {{[](Controls& c) { c.rewarded.loadRewarded(); }, {{"onRewardedVideoAdLoaded", {}, rewarded}}},
          {[](Controls& c) { c.rewarded.showRewarded(); }, {{"onRewarded", {}, rewarded}}}},
         {"AdRewardedVideoAdLoaded", "AdRewardedFinish"}},
        {"the library's rewarded video without a fill", false,
         {{[](Controls& c) { c.rewarded.loadAndShowRewarded(); },
           {{"onRewardedVideoAdFailedToLoad", {"No fill: ads are off"}, rewarded}}}},
         {"AdRewardedVideoAdFailedToLoad No fill: ads are off"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_ads(c.ads_enabled);
        Heard heard;
        Controls controls;
        // Listeners go in before the first request, since an answer needs a proxy to arrive on.
        // The services control has no such step: `startSDK` and `initSDK` hand over their listener
        // with the request itself.
        controls.interstitial.setAdListener();
        controls.rewarded.setRewardedVideoListener();
        heard.listen(controls.interstitial);
        heard.listen(controls.services);
        heard.listen(controls.rewarded);
        // A running total, because `Heard` never forgets events. For a load followed by a show it
        // is 1 after the first step and 2 after the second; waiting for 1 again would return
        // before the dismissal came.
        std::size_t expected = 0;
        for (const Step& step : c.steps) {
            step.request(controls);
            // Does nothing on the real VM, where the request alone makes the library answer.
            library_reports(step.reports);
            expected += step.reports.size();
            // The next request waits for the answers, as an owner does.
            heard.wait_for(expected);
        }
        EXPECT_EQ(heard.wait_for(c.heard.size()), c.heard);
        for (std::thread::id thread : heard.threads()) EXPECT_NE(thread, std::this_thread::get_id());
        // Nothing more arrives later (a second onFinish, a stray dismissal).
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(heard.wait_for(0).size(), c.heard.size());
    }
}

TEST_P(BridgeAgreementTest, AJavaFailureInARequestIsLoggedAndReportedAsALoadError) {
    sdk_test::LogCapture log;
    if (real_vm()) {
        // The real side gets a Java class whose `loadAds` throws. The recording side keeps the
        // usual class and fails that one method with a message of the same form, so setting the
        // listener still works there.
        SDK::settings().java_classes.AdsClassName = "com.tumbleroo.bridgetest.BrokenAds";
    } else {
        m_recording.set_error(SDK::Android::Utils::AdsClassName(), "loadAds",
                              "com.tumbleroo.bridgetest.BrokenAds.loadAds(java.lang.String, java.lang.Object) threw "
                              "java.lang.IllegalStateException: ad network down");
    }
    Heard heard;
    InterstitialAdControl control;
    control.setAdListener();
    heard.listen(control);
    // The Java exception must not reach the game; it has to come out as an `AdError` event and a
    // log line instead.
    EXPECT_NO_THROW(control.loadAds("game_over"));
    // Reported at once on the caller's thread: the failure never reached the library.
    ASSERT_EQ(heard.wait_for(1).size(), 1u);
    // Checked in pieces, up to the opening quote and then the exception's text, so wording around
    // the exception may differ between the bridges.
    EXPECT_NE(heard.wait_for(1)[0].find("AdError game_over '"), std::string::npos);
    EXPECT_NE(heard.wait_for(1)[0].find("java.lang.IllegalStateException: ad network down"), std::string::npos);
    // Stops the test here if nothing was logged, since `back()` on an empty vector is undefined.
    ASSERT_FALSE(log.errors().empty());
    EXPECT_NE(log.errors().back().find("Interstitial ads: loadAds failed: "), std::string::npos) << log.errors().back();
}

TEST_P(BridgeAgreementTest, ASubscriberThatThrowsIsLoggedAndTheLibraryGoesOn) {
    set_ads(true);
    sdk_test::LogCapture log;
    Heard heard;
    InterstitialAdControl control;
    control.setAdListener();
    // Added ahead of the recording handlers for the same event, so their hearing `AdLoaded` shows
    // that one subscriber's exception does not cost the others their call.
    control.AdLoaded.add([](auto&, const AdListenerEventAgr&) { throw std::runtime_error("subscriber broke"); });
    heard.listen(control);
    control.loadAds("game_over");
    library_reports({{"onLoaded", {"game_over"}}});
    // The second load starts only after the first was heard, which fixes the order of the two
    // lines compared below.
    heard.wait_for(1);
    control.loadAds("start_app");
    library_reports({{"onLoaded", {"start_app"}}});
    EXPECT_EQ(heard.wait_for(2), (std::vector<std::string>{"AdLoaded game_over ''", "AdLoaded start_app ''"}));
    auto errors = log.errors();
    // One error per load: the subscriber stays attached after throwing and throws again the second
    // time.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "Event subscriber threw: subscriber broke");
}

// The names become part of the test names, where GoogleTest allows only letters, digits and
// underscores, so the wording of `PrintTo` cannot be used. The real VM is listed even in a build
// without a JDK, where its tests show as skipped instead of vanishing.
INSTANTIATE_TEST_SUITE_P(Bridges, BridgeAgreementTest, ::testing::Values(Side::Recording, Side::RealVm),
                         [](const auto& info) { return info.param == Side::Recording ? "Recording" : "RealVm"; });

}  // namespace
