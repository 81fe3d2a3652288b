// The interstitial control backed by the Android client: the Java calls it makes and the events callbacks raise.
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform/recording_java_bridge.h"
#include "sdk/android/utils.h"
#include "sdk/api/interstitial_ad_control.h"
#include "sdk_test_support.h"

namespace {

using engine::JavaValue;
using SDK::Android::Utils;
using SDK::Api::AdListenerEventAgr;
using SDK::Api::InterstitialAdControl;

// One raised event, as a subscriber saw it.
struct Heard {
    // The label passed to record() in listen(), not something read from the event arguments.
    std::string event;
    // Stored by value, so a test can inspect the arguments after the callback that delivered them
    // has returned.
    AdListenerEventAgr args;
    // The thread the subscriber ran on, which shows whether an event was raised directly or handed
    // to another thread.
    std::thread::id thread;
};

// Runs a control on the Android client against a recording bridge. Tests act from both sides:
// requests on the control show up in bridge.calls(), and callbacks are played by passing the
// newest listener proxy to bridge.invoke_proxy(). A proxy exists only after setAdListener(), so
// tests that need one call that first.
class AndroidInterstitialTest : public ::testing::Test {
protected:
    // Subscribes to all three events, recording into `heard`.
    void listen(InterstitialAdControl& control) {
        // Builds one subscriber per event. The three events share a handler signature and their
        // arguments do not say which event fired, so the label is captured with the handler. Only
        // the pointer is captured, which is fine for string literals as they live for the whole
        // program.
        auto record = [this](const char* name) {
            return [this, name](InterstitialAdControl&, const AdListenerEventAgr& args) {
                heard.push_back(Heard{name, args, std::this_thread::get_id()});
            };
        };
        control.AdLoaded.add(record("AdLoaded"));
        control.AdError.add(record("AdError"));
        control.AdDismissed.add(record("AdDismissed"));
    }

    // The proxy the newest setAdListener() handed to the Java side.
    std::shared_ptr<engine::JavaProxy> listener_proxy() { return bridge.last_proxy(Utils::AdsListenerClassName()); }

    sdk_test::SettingsGuard settings{SDK::ClientKind::Android};
    engine::RecordingJavaBridge bridge;
    engine::ScopedJavaBridge scoped{bridge};
    // Appended to without a lock, so a test that raises events from another thread must join that
    // thread before it reads this from its own.
    std::vector<Heard> heard;
};

TEST_F(AndroidInterstitialTest, ConstructionOpensTheAdsClassAndMakesNoCall) {
    InterstitialAdControl control;
    EXPECT_EQ(bridge.opened_classes(), std::vector<std::string>{Utils::AdsClassName()});
    EXPECT_TRUE(bridge.calls().empty());
}

TEST_F(AndroidInterstitialTest, EachRequestIsOneStaticAdsCallWithThePlacementBeforeTheActivity) {
    // Asking for the activity is not recorded as a call, so it does not disturb the counts below.
    const JavaValue activity = bridge.current_activity();
    struct Case {
        const char* name;
        std::function<void(InterstitialAdControl&)> request;
        const char* method;
        std::vector<JavaValue> args;
    };
    // The variants without a placement pass the activity alone, so the argument count tells the
    // two forms of loadAds and showAds apart. For example, loadAds("start_app") expects two
    // arguments and loadTimeAds() one.
    const Case cases[] = {
        {"loadAds with a placement", [](auto& c) { c.loadAds("start_app"); }, "loadAds", {"start_app", activity}},
        {"loadTimeAds loads the default", [](auto& c) { c.loadTimeAds(); }, "loadAds", {activity}},
        {"showTimeAds shows the default", [](auto& c) { c.showTimeAds(); }, "showAds", {activity}},
        {"LoadAndShowTimeAds only shows the default", [](auto& c) { c.LoadAndShowTimeAds(); }, "showAds", {activity}},
        {"loadAndShowAds", [](auto& c) { c.loadAndShowAds("game_over"); }, "loadAndShowAds", {"game_over", activity}},
        {"showAds with a placement", [](auto& c) { c.showAds("game_over"); }, "showAds", {"game_over", activity}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InterstitialAdControl control;
        // The bridge outlives each turn of the loop, so the previous case's call has to be dropped
        // before this request is counted.
        bridge.clear_calls();
        c.request(control);
        const auto calls = bridge.calls();
        // An assertion that stops the test, because the lines below index the first call and must
        // not run on an empty list.
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_TRUE(calls[0].is_static);
        EXPECT_EQ(calls[0].class_name, Utils::AdsClassName());
        EXPECT_EQ(calls[0].method, c.method);
        EXPECT_EQ(calls[0].args, c.args);
    }
}

TEST_F(AndroidInterstitialTest, ShowTestMakesNoJavaCall) {
    InterstitialAdControl control;
    // Unlike the other requests, this one stays on the native side even with the Android client;
    // the services control's showTest does make a Java call.
    control.showTest("anything");
    EXPECT_TRUE(bridge.calls().empty());
}

TEST_F(AndroidInterstitialTest, EverySetAdListenerHandsANewListenerProxy) {
    InterstitialAdControl control;
    control.setAdListener();
    // Repeating the request must hand over a second proxy, not reuse the first or skip the call.
    control.setAdListener();

    const auto calls = bridge.calls();
    ASSERT_EQ(calls.size(), 2u);
    // Raw pointers are enough for the comparison: the calls snapshot still shares ownership of
    // both proxies, so neither address can be freed and reused in the meantime.
    std::vector<const engine::JavaProxy*> handed;
    for (const auto& call : calls) {
        EXPECT_TRUE(call.is_static);
        EXPECT_EQ(call.class_name, Utils::AdsClassName());
        EXPECT_EQ(call.method, "setAdListener");
        ASSERT_EQ(call.args.size(), 1u);
        const auto* proxy = call.args[0].get_if<std::shared_ptr<engine::JavaProxy>>();
        // Two checks in one: the argument must hold a proxy at all, and that proxy must not be
        // null. The lines below dereference both levels.
        ASSERT_TRUE(proxy && *proxy);
        EXPECT_EQ((*proxy)->interface_name(), Utils::AdsListenerClassName());
        handed.push_back(proxy->get());
    }
    EXPECT_NE(handed[0], handed[1]);
}

TEST_F(AndroidInterstitialTest, LibraryCallbacksRaiseTheMatchingEventWithPlacementAndError) {
    struct Case {
        const char* name;
        const char* method;
        std::vector<JavaValue> args;
        const char* event;
        const char* param;
        const char* error;
    };
    // onLoaded and onDismissed carry a placement only, so their error is expected empty. onError
    // carries the placement first and the text second, and a null text must arrive as an empty
    // string, not as a malformed call.
    const Case cases[] = {
        {"loaded", "onLoaded", {"start_app"}, "AdLoaded", "start_app", ""},
        {"load error", "onError", {"game_over", "No fill"}, "AdError", "game_over", "No fill"},
        {"dismissed", "onDismissed", {"game_over"}, "AdDismissed", "game_over", ""},
        {"a Java null error text reads as empty", "onError", {"game_over", nullptr}, "AdError", "game_over", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list belongs to the fixture and would otherwise still hold the event of the previous
        // case.
        heard.clear();
        InterstitialAdControl control;
        // Each case has a new control and therefore a new proxy. listener_proxy() returns the
        // newest one, so it never addresses the control of an earlier turn.
        control.setAdListener();
        listen(control);

        // The callback runs on this thread and raises the event before it returns, so the result
        // can be checked on the next line without waiting.
        bridge.invoke_proxy(*listener_proxy(), c.method, c.args);

        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0].event, c.event);
        // The callbacks supply no value for this field, so it stays empty for every event in the
        // table.
        EXPECT_EQ(heard[0].args.adsType, "");
        EXPECT_EQ(heard[0].args.param, c.param);
        EXPECT_EQ(heard[0].args.error, c.error);
    }
}

TEST_F(AndroidInterstitialTest, ACallbackFromTheLibraryThreadRaisesTheEventOnThatThreadBeforeReturning) {
    InterstitialAdControl control;
    control.setAdListener();
    listen(control);
    // Fetched before the thread starts, so the library thread only has to invoke it.
    auto proxy = listener_proxy();

    std::thread::id library_thread;
    std::size_t heard_before_return = 0;
    std::thread library([&] {
        library_thread = std::this_thread::get_id();
        bridge.invoke_proxy(*proxy, "onLoaded", {"start_app"});
        // Read on the library thread straight after the callback: 1 here means the event was
        // raised inside the call, while a queued event would still leave 0.
        heard_before_return = heard.size();
    });
    // Joining makes the writes to heard, library_thread and heard_before_return visible here; the
    // checks below depend on it.
    library.join();

    EXPECT_EQ(heard_before_return, 1u);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].event, "AdLoaded");
    EXPECT_EQ(heard[0].thread, library_thread);
    // The two ids must differ, or the previous check would prove nothing about which thread is
    // used.
    EXPECT_NE(heard[0].thread, std::this_thread::get_id());
}

TEST_F(AndroidInterstitialTest, EventsWithoutOutsideSubscribersDoNothing) {
    InterstitialAdControl control;
    control.setAdListener();
    auto proxy = listener_proxy();
    // Started after the setup, so it holds only what the three callbacks themselves log.
    sdk_test::LogCapture log;
    bridge.invoke_proxy(*proxy, "onLoaded", {"start_app"});
    bridge.invoke_proxy(*proxy, "onError", {"game_over", "No fill"});
    bridge.invoke_proxy(*proxy, "onDismissed", {"game_over"});
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(AndroidInterstitialTest, ARemovedSubscriberNoLongerHearsWhileTheOthersStillDoInOrder) {
    InterstitialAdControl control;
    control.setAdListener();
    std::vector<std::string> order;
    control.AdLoaded.add([&](auto&, const AdListenerEventAgr&) { order.push_back("first"); });
    // add() returns the id that remove() takes. The handler to be removed sits between two others,
    // so the test also shows that taking one out does not disturb its neighbours or their order.
    int removed = control.AdLoaded.add([&](auto&, const AdListenerEventAgr&) { order.push_back("removed"); });
    control.AdLoaded.add([&](auto&, const AdListenerEventAgr&) { order.push_back("last"); });
    control.AdLoaded.remove(removed);

    bridge.invoke_proxy(*listener_proxy(), "onLoaded", {"game_over"});

    EXPECT_EQ(order, (std::vector<std::string>{"first", "last"}));
}

TEST_F(AndroidInterstitialTest, SubscriptionsFromSeveralThreadsAtOnceAreAllKept) {
    InterstitialAdControl control;
    control.setAdListener();
    // The handlers hold a reference to this counter, and all of them are run by the one callback
    // below.
    std::atomic<int> calls{0};
    constexpr int k_threads = 4;
    constexpr int k_each = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < k_threads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < k_each; ++i) control.AdError.add([&](auto&, const AdListenerEventAgr&) { ++calls; });
        });
    }
    // Every subscription has to be finished before the callback is played, or a handler added late
    // could be missed.
    for (auto& thread : threads) thread.join();

    bridge.invoke_proxy(*listener_proxy(), "onError", {"game_over", "No fill"});

    // 4 threads adding 200 handlers each make 800. A subscription lost to a race would lower the
    // sum, as each handler adds one per event.
    EXPECT_EQ(calls.load(), k_threads * k_each);
}

TEST_F(AndroidInterstitialTest, AThrowingSubscriberIsLoggedAndTheNextStillHears) {
    InterstitialAdControl control;
    control.setAdListener();
    bool next_heard = false;
    // Subscribed first on purpose: handlers run in the order they were added, so the second is
    // reached only if the exception is contained per handler.
    control.AdLoaded.add([](auto&, const AdListenerEventAgr&) { throw std::runtime_error("scene gone"); });
    control.AdLoaded.add([&](auto&, const AdListenerEventAgr&) { next_heard = true; });
    sdk_test::LogCapture log;

    bridge.invoke_proxy(*listener_proxy(), "onLoaded", {"game_over"});

    EXPECT_TRUE(next_heard);
    // One failing handler gives one error line, and that line must carry the exception's text.
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_NE(log.errors()[0].find("scene gone"), std::string::npos);
}

TEST_F(AndroidInterstitialTest, AProxyTheLibraryStillHoldsReachesNothingOnceItsControlIsGone) {
    std::shared_ptr<engine::JavaProxy> proxy;
    // Declared outside the scope because the check after the control's destruction still reads it.
    int raised = 0;
    {
        InterstitialAdControl control;
        control.setAdListener();
        control.AdLoaded.add([&](auto&, const AdListenerEventAgr&) { ++raised; });
        // This shared pointer plays the library's part: it keeps the proxy alive after the control
        // and its client are destroyed.
        proxy = listener_proxy();
    }
    // A proxy can outlive its control, so it must notice that the control is gone and not reach
    // into it. The late callback is simply dropped.
    bridge.invoke_proxy(*proxy, "onLoaded", {"game_over"});
    EXPECT_EQ(raised, 0);
}

TEST_F(AndroidInterstitialTest, AMalformedCallbackIsLoggedAndRaisesNothing) {
    InterstitialAdControl control;
    control.setAdListener();
    listen(control);
    sdk_test::LogCapture log;
    auto proxy = listener_proxy();

    // onError with one argument in place of two, then onLoaded with a number in place of the
    // placement, then a method name the listener does not handle. Each is refused with a single
    // line, which makes three, and none throws back to the caller.
    bridge.invoke_proxy(*proxy, "onError", {"game_over"});
    bridge.invoke_proxy(*proxy, "onLoaded", {7});
    bridge.invoke_proxy(*proxy, "onClicked", {"game_over"});

    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(log.lines().size(), 3u);
}

TEST_F(AndroidInterstitialTest, AFailedLoadCallIsLoggedAndReportedAsAnErrorForItsPlacement) {
    // Makes every loadAds call on the Ads class throw a JavaError with this text; other methods
    // are unaffected, so setAdListener below still works.
    bridge.set_error(Utils::AdsClassName(), "loadAds", "java.lang.IllegalStateException: not initialised");
    InterstitialAdControl control;
    control.setAdListener();
    listen(control);
    sdk_test::LogCapture log;

    // No callback will come for a load that never reached the library, so the client raises the
    // error event itself, before returning, with the requested placement and the unchanged Java
    // message.
    control.loadAds("start_app");

    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].event, "AdError");
    EXPECT_EQ(heard[0].args.param, "start_app");
    EXPECT_EQ(heard[0].args.error, "java.lang.IllegalStateException: not initialised");
    EXPECT_EQ(log.errors().size(), 1u);
}

TEST_F(AndroidInterstitialTest, AFailedShowCallIsLoggedOnly) {
    bridge.set_error(Utils::AdsClassName(), "showAds", "java.lang.IllegalStateException: no ad");
    InterstitialAdControl control;
    control.setAdListener();
    listen(control);
    sdk_test::LogCapture log;

    // A failed show differs from a failed load: it leaves an error line, but raises no event a
    // subscriber could react to.
    control.showAds("game_over");

    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(log.errors().size(), 1u);
}

// A plain test without the fixture, so no recording bridge is installed and the calls go to the
// default bridge, which logs them and answers null.
TEST(AndroidInterstitialWithoutJavaSide, RequestsAreLoggedAndALoadReportsAnError) {
    sdk_test::SettingsGuard settings{SDK::ClientKind::Android};
    sdk_test::LogCapture log;
    InterstitialAdControl control;
    control.setAdListener();
    std::vector<std::string> errors;
    control.AdError.add([&](auto&, const AdListenerEventAgr& args) { errors.push_back(args.param); });

    control.loadAds("game_over");
    control.showAds("game_over");

    // One entry for two requests: the load reports its placement, while the show raises nothing,
    // as with a failing Java call.
    EXPECT_EQ(errors, std::vector<std::string>{"game_over"});
    // Only the presence of errors is required here; how many lines the requests leave is not
    // fixed.
    EXPECT_FALSE(log.errors().empty());
}

}  // namespace
