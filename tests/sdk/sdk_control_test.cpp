// The services control, the library's rewarded control and the banner control on the Android-backed clients:
// the Java calls every operation makes, in argument order, and the events the library's callbacks raise.
#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform/recording_java_bridge.h"
#include "sdk/android/utils.h"
#include "sdk/api/banner_ad_control.h"
#include "sdk/api/rewared_ad_control.h"
#include "sdk/api/sdk_control.h"
#include "sdk/constant_sdk.h"
#include "sdk_test_support.h"

namespace {

using engine::JavaValue;
using SDK::Android::Utils;
using SDK::Api::SDKControl;
using SDK::Api::SDKInitListenerEventArgs;

// Stands for "a proxy of this interface" in an expected argument list.
JavaValue proxy_of(const std::string& interface_name) { return JavaValue("<proxy " + interface_name + ">"); }

// The arguments as the table writes them: proxies by their interface.
std::vector<JavaValue> comparable(const std::vector<JavaValue>& args) {
    // An expected table cannot name a proxy that the client creates during the call. Each proxy is
    // therefore replaced by the same text that proxy_of() puts in the table, after which the two
    // lists can be compared with plain equality.
    std::vector<JavaValue> out;
    for (const JavaValue& a : args) {
        // get_if gives null for every other kind of value, and those are copied unchanged. For
        // example, {activity, 193, proxy} becomes {activity, 193, "<proxy ...>"} with the
        // interface name filled in.
        if (auto* p = a.get_if<std::shared_ptr<engine::JavaProxy>>())
            out.push_back(proxy_of((*p)->interface_name()));
        else
            out.push_back(a);
    }
    return out;
}

// Each test builds its controls after these members, so the Android clients are chosen and open
// their classes on the recording bridge. The log capture lets a test check which Java failures are
// reported there and not thrown to the caller.
class AndroidServicesTest : public ::testing::Test {
protected:
    sdk_test::SettingsGuard settings{SDK::ClientKind::Android};
    engine::RecordingJavaBridge bridge;
    engine::ScopedJavaBridge scoped{bridge};
    sdk_test::LogCapture log;
};

TEST_F(AndroidServicesTest, ConstructionOpensTheMainAdsAndTrackingClassesInThatOrderAndCallsNothing) {
    SDKControl control;
    // The whole list is compared, so the order is fixed and opening a further class would fail the
    // test.
    EXPECT_EQ(bridge.opened_classes(),
              (std::vector<std::string>{Utils::SDKNewClassName(), Utils::AdsClassName(),
                                        Utils::FirebaseTrackingClassName()}));
    EXPECT_TRUE(bridge.calls().empty());
    // Stays empty until RateGame() asks the activity for the package name.
    EXPECT_EQ(control.packagename, "");
}

TEST_F(AndroidServicesTest, EveryOperationIsOneStaticCallWithItsArgumentsInOrder) {
    // Read once from the fixture's bridge, and equal to the activity the clients pass, since they
    // use the same bridge.
    const JavaValue activity = bridge.current_activity();
    const JavaValue listener = proxy_of(Utils::SDKListenerClassName());
    const std::string sdk = Utils::SDKNewClassName(), ads = Utils::AdsClassName(),
                      tracking = Utils::FirebaseTrackingClassName();
    struct Case {
        const char* name;
        std::function<void(SDKControl&)> call;
        std::string cls;
        const char* method;
        std::vector<JavaValue> args;
    };
    // Integers are written as std::int32_t so that they match the 32-bit values the client passes.
    // The two setDefaultAds variants share a Java method and differ only by the placement after
    // the activity, so the argument count is what separates them: activity plus three texts plus
    // six numbers is ten, and nine without the placement.
    const Case cases[] = {
        {"startSDK: 193 after the activity", [](auto& c) { c.startSDK(); }, sdk, "start",
         {activity, std::int32_t{193}, listener}},
        {"initSDK: 193 before the activity", [](auto& c) { c.initSDK("FLURRY", "1:app", "key"); }, sdk, "init",
         {std::int32_t{193}, activity, "FLURRY", "1:app", "key", listener}},
        {"initializeFacbookAds", [](auto& c) { c.initializeFacbookAds(); }, sdk, "initializeF", {activity}},
        {"OnPause passes nothing", [](auto& c) { c.OnPause(); }, sdk, "onPause", {}},
        {"OnResume passes nothing", [](auto& c) { c.OnResume(); }, sdk, "onResume", {}},
        {"initializeFirebaseTracking", [](auto& c) { c.initializeFirebaseTracking("a", "b", "c", "d", "e"); }, tracking,
         "initializeAppX", {activity, "a", "b", "c", "d", "e"}},
        {"LogEventFirebase", [](auto& c) { c.LogEventFirebase("Rate_button", "Click_button"); }, tracking, "logEvent",
         {activity, "Rate_button", "Click_button"}},
        {"exitApp", [](auto& c) { c.exitApp(); }, ads, "onBackPress", {activity}},
        {"showTest", [](auto& c) { c.showTest("hi"); }, ads, "showTest", {activity, "hi"}},
        {"showExitAds", [](auto& c) { c.showExitAds(); }, ads, "showExitAds", {activity}},
        {"loadExitAds", [](auto& c) { c.loadExitAds(); }, ads, "loadExitAds", {activity}},
        {"isExitAdsLoad passes nothing", [](auto& c) { c.isExitAdsLoad(); }, ads, "isExitAdLoaded", {}},
        {"getMoreApp", [](auto& c) { c.getMoreApp(); }, ads, "getMoreApp", {activity}},
        {"getRatingDialog", [](auto& c) { c.getRatingDialog(); }, ads, "getRatingDialog", {activity}},
        {"setDefaultAds: ten arguments", [](auto& c) { c.setDefaultAds("start_app", "admob", "id", 1, 2, 3, 4, 5, 6); },
         ads, "setDefaultAds",
         {activity, "start_app", "admob", "id", std::int32_t{1}, std::int32_t{2}, std::int32_t{3}, std::int32_t{4},
          std::int32_t{5}, std::int32_t{6}}},
        {"setDefaultAdsAllParam: nine arguments, the same method",
         [](auto& c) { c.setDefaultAdsAllParam("admob", "id", 1, 1, 0, 0, 0, 0); }, ads, "setDefaultAds",
         {activity, "admob", "id", std::int32_t{1}, std::int32_t{1}, std::int32_t{0}, std::int32_t{0}, std::int32_t{0},
          std::int32_t{0}}},
    };
    // One control serves the whole table, so these operations must work one after another on the
    // same client.
    SDKControl control;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the call of the previous case, so the count below belongs to this operation alone.
        bridge.clear_calls();
        c.call(control);
        auto calls = bridge.calls();
        // Stops the test on any other count, because the checks below index the first call.
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_TRUE(calls[0].is_static);
        EXPECT_EQ(calls[0].class_name, c.cls);
        EXPECT_EQ(calls[0].method, c.method);
        // Only the recorded side is converted; the table already holds the placeholder text for
        // the listener.
        EXPECT_EQ(comparable(calls[0].args), c.args);
    }
    // The capture was not cleared in the loop, so this looks at the log of all operations. Exactly
    // one match means the Facebook line appears once; other lines are allowed and not checked.
    const auto lines = log.lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Init Facebook Ads Compledted !"), 1);
}

TEST_F(AndroidServicesTest, QueriesReturnWhatTheLibraryAnswers) {
    SDKControl control;
    // Nothing is scripted yet, so each query receives a Java null. It becomes false, no value and
    // an empty string respectively, depending on the return type.
    EXPECT_FALSE(control.isExitAdsLoad());
    EXPECT_EQ(control.getMoreApp(), std::nullopt) << "a Java null is no list at all";
    EXPECT_EQ(control.getRatingDialog(), "");
    // Scripted after the control was built, which works because the answer is looked up on each
    // call.
    bridge.set_result(Utils::AdsClassName(), "isExitAdLoaded", true);
    bridge.set_result(Utils::AdsClassName(), "getMoreApp", "[]");
    bridge.set_result(Utils::AdsClassName(), "getRatingDialog", "Rate us!");
    EXPECT_TRUE(control.isExitAdsLoad());
    // The text is handed on as it came; an empty list is still a value, unlike the null above.
    EXPECT_EQ(control.getMoreApp(), std::optional<std::string>("[]"));
    EXPECT_EQ(control.getRatingDialog(), "Rate us!");
}

TEST_F(AndroidServicesTest, TheLibrarysOnFinishRaisesTheEventWithBothValuesFromAnyThread) {
    SDKControl control;
    std::vector<std::pair<int, std::string>> heard;
    // Kept as a pointer so that the check at the end compares identity: the event must name this
    // very control as its sender.
    const SDKControl* sender = nullptr;
    control.onFinish.add([&](SDKControl& s, const SDKInitListenerEventArgs& args) {
        sender = &s;
        heard.emplace_back(args.paramInt, args.paramString);
    });
    // Only this call hands the listener proxy to the Java side, so it has to come before
    // last_proxy() is asked.
    control.initSDK("a", "b", "c");
    auto proxy = bridge.last_proxy(Utils::SDKListenerClassName());
    ASSERT_NE(proxy, nullptr);
    std::thread library([&] {
        bridge.invoke_proxy(*proxy, "onFinish", {std::int32_t{0}, ""});
        // A null text must reach subscribers as an empty string while the number is kept, giving
        // the pair {7, ""}.
        bridge.invoke_proxy(*proxy, "onFinish", {std::int32_t{7}, nullptr});
        // A text where the number belongs: no event may be raised, so the list below has two
        // entries for three callbacks.
        bridge.invoke_proxy(*proxy, "onFinish", {"wrong", "shape"});
    });
    // heard and sender are written on the library thread without a lock; the join is what allows
    // reading them here.
    library.join();
    EXPECT_EQ(heard, (std::vector<std::pair<int, std::string>>{{0, ""}, {7, ""}}));
    EXPECT_EQ(sender, &control);
}

TEST_F(AndroidServicesTest, AProxyTheLibraryKeepsReachesNothingOnceTheControlIsGone) {
    std::shared_ptr<engine::JavaProxy> proxy;
    int heard = 0;
    {
        SDKControl control;
        control.onFinish.add([&](SDKControl&, const SDKInitListenerEventArgs&) { ++heard; });
        control.startSDK();
        // Shares ownership as the library would, so the proxy is still valid after the control's
        // scope ends.
        proxy = bridge.last_proxy(Utils::SDKListenerClassName());
    }
    // The callback must find no control to report to. Raising the event through a destroyed
    // control would be a use after free.
    bridge.invoke_proxy(*proxy, "onFinish", {std::int32_t{1}, "late"});
    EXPECT_EQ(heard, 0);
}

TEST_F(AndroidServicesTest, InitFailuresReachTheCallerOtherFailuresAreLogged) {
    SDKControl control;
    bridge.set_error(Utils::SDKNewClassName(), "init", "no network");
    bridge.set_error(Utils::AdsClassName(), "getRatingDialog", "broken");
    // initSDK lets the JavaError through, so its caller has to be ready to catch it.
    EXPECT_THROW(control.initSDK("a", "b", "c"), engine::JavaError);
    // Here the failure is swallowed: the caller gets the same empty text as for a null answer, and
    // only the log tells the two apart.
    EXPECT_EQ(control.getRatingDialog(), "");
    // One error for two failures, so the exception from initSDK is not logged as an error as well.
    // The logged one must name the Java method that failed.
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_NE(log.errors()[0].find("getRatingDialog"), std::string::npos);
}

TEST_F(AndroidServicesTest, RateGameOpensTheStorePageOfThePackageTheActivityReports) {
    // The probe has a bridge of its own, so the calls are read from probe.bridge further down and
    // not from the fixture's.
    sdk_test::StorePageProbe probe("com.tumbleroo.rated");
    ConstantSdk::sdkControl->RateGame();
    EXPECT_EQ(*probe.opened, std::vector<std::string>{"market://details?id=com.tumbleroo.rated"});
    // RateGame also stores the name it received in the control, where it stays readable after the
    // call.
    EXPECT_EQ(ConstantSdk::sdkControl->packagename, "com.tumbleroo.rated");
    const auto calls = probe.bridge.calls();
    ASSERT_FALSE(calls.empty());
    // Only the last call is examined, so earlier ones on the same bridge do no harm. Asking for
    // the package name is an instance call on the activity, hence not static.
    EXPECT_FALSE(calls.back().is_static);
    EXPECT_EQ(calls.back().method, "getPackageName");
    EXPECT_TRUE(calls.back().args.empty());
}

TEST_F(AndroidServicesTest, RewardedControlCallsTheRewardedClassWithTheEmptyVideoIdentifier) {
    using SDK::Api::RewaredAdControl;
    const JavaValue activity = bridge.current_activity();
    struct Case {
        const char* name;
        std::function<void(RewaredAdControl&)> call;
        const char* method;
        std::vector<JavaValue> args;
    };
    // The activity comes first here, the reverse of the interstitial calls, which put the
    // placement before it. The listener call passes the proxy alone, with no activity.
    const Case cases[] = {
        {"setRewardedVideoListener", [](auto& c) { c.setRewardedVideoListener(); }, "setRewardedVideoListener",
         {proxy_of(Utils::RewardedListenerClassName())}},
        {"getRewardedAdsInfo", [](auto& c) { c.getRewardedAdsInfo(); }, "getRewardedAdsInfo", {activity}},
        {"loadRewarded", [](auto& c) { c.loadRewarded(); }, "loadRewarded", {activity, ""}},
        {"loadAndShowRewarded", [](auto& c) { c.loadAndShowRewarded(); }, "loadAndShowRewarded", {activity, ""}},
        {"showRewarded", [](auto& c) { c.showRewarded(); }, "showRewarded", {activity}},
    };
    RewaredAdControl control;
    // The rewarded control opens just its own class, and does so during construction, before any
    // request is made.
    EXPECT_EQ(bridge.opened_classes(), std::vector<std::string>{Utils::RewardedActivityClassName()});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The control is shared by all cases, so each must start from an empty call list.
        bridge.clear_calls();
        c.call(control);
        auto calls = bridge.calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].class_name, Utils::RewardedActivityClassName());
        EXPECT_EQ(calls[0].method, c.method);
        EXPECT_EQ(comparable(calls[0].args), c.args);
    }
    EXPECT_EQ(ConstantSdk::IDRewarded, "");
}

TEST_F(AndroidServicesTest, RewardedCallbacksRaiseTheirEvents) {
    using SDK::Api::AdListenerEventAgr;
    using SDK::Api::RewaredAdControl;
    RewaredAdControl control;
    // All four handlers write to one list, which lets the final check cover the order across
    // events as well as their content.
    std::vector<std::string> heard;
    control.AdRewardedFinish.add([&](RewaredAdControl&, const SDK::EventArgs&) { heard.push_back("finish"); });
    control.AdRewardedVideoAdLoaded.add([&](RewaredAdControl&, const SDK::EventArgs&) { heard.push_back("loaded"); });
    control.AdRewardedVideoCloseWithoutRewarded.add(
        [&](RewaredAdControl&, const SDK::EventArgs&) { heard.push_back("closed"); });
    // The separators make empty fields visible. The library's single text arrives in param, not in
    // error, so "no fill" gives "failed no fill||".
    control.AdRewardedVideoAdFailedToLoad.add([&](RewaredAdControl&, const AdListenerEventAgr& a) {
        heard.push_back("failed " + a.param + "|" + a.error + "|" + a.adsType);
    });
    // Subscribing before this is fine, but the proxy used below does not exist until the listener
    // has been handed over.
    control.setRewardedVideoListener();
    auto proxy = bridge.last_proxy(Utils::RewardedListenerClassName());
    ASSERT_NE(proxy, nullptr);
    bridge.invoke_proxy(*proxy, "onRewardedVideoAdLoaded");
    bridge.invoke_proxy(*proxy, "onRewarded");
    bridge.invoke_proxy(*proxy, "onVideoCloseWithOutRewarded");
    bridge.invoke_proxy(*proxy, "onRewardedVideoAdFailedToLoad", {"no fill"});
    // onRewarded takes no arguments, so this call is malformed and must not raise a second
    // "finish". Granting the reward twice would be the consequence.
    bridge.invoke_proxy(*proxy, "onRewarded", {"unexpected"});
    EXPECT_EQ(heard, (std::vector<std::string>{"loaded", "finish", "closed", "failed no fill||"}));
}

TEST_F(AndroidServicesTest, BannerControlShowsAtAPositionAndHides) {
    SDK::Api::BannerAdControl banner;
    banner.showBanner(3);
    // Showing and hiding are separate calls, and both pass the activity; only showBanner adds a
    // position after it.
    banner.hideBanner();
    const auto calls = bridge.calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].method, "showBanner");
    EXPECT_EQ(calls[0].args, (std::vector<JavaValue>{bridge.current_activity(), std::int32_t{3}}));
    EXPECT_EQ(calls[1].method, "hideBanner");
    EXPECT_EQ(calls[1].args, std::vector<JavaValue>{bridge.current_activity()});
}

// ---- logging-only clients ---------------------------------------------------------------------------------

class LoggingServicesTest : public ::testing::Test {
protected:
    // Must come before any control is constructed, as the clients are chosen at that moment. The
    // optionals in the test below are filled only later, so they get the logging clients.
    sdk_test::SettingsGuard settings{SDK::ClientKind::Logging};
    engine::RecordingJavaBridge bridge;
    engine::ScopedJavaBridge scoped{bridge};
    sdk_test::LogCapture log;
};

TEST_F(LoggingServicesTest, EachOperationLogsItsExactLineAndCrossesNoBridge) {
    using SDK::Api::BannerAdControl;
    using SDK::Api::RewaredAdControl;
    struct Case {
        const char* name;
        std::function<void()> call;
        std::string line;  // "" when nothing is logged
    };
    // Left empty because construction logs a line of its own and is therefore a case in the table.
    // The emplace cases have to stay ahead of the cases that use the same control, since
    // dereferencing an empty optional is undefined behaviour.
    std::optional<SDKControl> sdk;
    std::optional<RewaredAdControl> rewarded;
    std::optional<BannerAdControl> banner;
    // The texts must match to the character, double blanks included, as in "Level_10  Play_game".
    // Cases with a return value check it inside their own function. Note that getMoreApp gives an
    // empty string here, whereas the Android client gives no value for a Java null.
    const Case cases[] = {
        {"DummyClient construction", [&] { sdk.emplace(); }, "Created DummyClient"},
        {"startSDK", [&] { sdk->startSDK(); }, "Dummy start SDK"},
        {"initSDK leaves the key out", [&] { sdk->initSDK("FL", "1:app", "SECRETKEY"); },
         "Dummy init SDK with flurryId= FL firebaseAppId=1:app"},
        {"initializeFirebaseTracking", [&] { sdk->initializeFirebaseTracking("1", "2", "3", "4", "5"); },
         "Dummy call tracking Firebase"},
        {"initializeFacbookAds", [&] { sdk->initializeFacbookAds(); }, "Dummy call initialize Facbook Audience"},
        {"OnPause", [&] { sdk->OnPause(); }, "Dummy call onPause"},
        {"OnResume", [&] { sdk->OnResume(); }, "Dummy call onResume"},
        {"LogEventFirebase", [&] { sdk->LogEventFirebase("Level_10", "Play_game"); },
         "Dummy call Log Event Firebase : Level_10  Play_game"},
        {"exitApp", [&] { sdk->exitApp(); }, "Dummy exit App"},
        {"showTest", [&] { sdk->showTest("x"); }, "Dummy show Test :  x"},
        {"showExitAds", [&] { sdk->showExitAds(); }, "Dummy Show exit ads"},
        {"loadExitAds", [&] { sdk->loadExitAds(); }, "Dummy Load exit ads"},
        {"isExitAdsLoad", [&] { EXPECT_FALSE(sdk->isExitAdsLoad()); }, "Dummy Load exit ads false !"},
        {"getMoreApp", [&] { EXPECT_EQ(sdk->getMoreApp(), std::optional<std::string>("")); },
         "Dummy Load data more app !"},
        {"getRatingDialog", [&] { EXPECT_EQ(sdk->getRatingDialog(), ""); }, "Get Data to popup Rate !"},
        {"setDefaultAds", [&] { sdk->setDefaultAds("p", "admob", "id", 1, 1, 0, 0, 0, 0); },
         "Dummy Set Ads Default With Param: p type: admob ids: id"},
        {"setDefaultAdsAllParam", [&] { sdk->setDefaultAdsAllParam("admob", "id", 1, 1, 0, 0, 0, 0); },
         "Dummy Set Ads Default With All Param- Type= admob ids: id"},
        {"DummyRewardedAdClient construction", [&] { rewarded.emplace(); }, "Created DummyRewardedClient"},
        {"setRewardedVideoListener", [&] { rewarded->setRewardedVideoListener(); }, "Dummy set rewarded ads listener"},
        {"getRewardedAdsInfo", [&] { EXPECT_EQ(rewarded->getRewardedAdsInfo(), ""); }, ""},
        {"showRewarded", [&] { rewarded->showRewarded(); }, "Dummy show rewared ad with activity"},
        {"loadRewarded", [&] { rewarded->loadRewarded(); }, "Dummy load ad with activity, admob_video_ads_id = "},
        {"loadAndShowRewarded", [&] { rewarded->loadAndShowRewarded(); },
         "Dummy load & show rewared ad with activity, admob_video_ads_id = "},
        {"DummyBannerAdClient construction", [&] { banner.emplace(); }, "Created DummyBannerAdClient"},
        {"showBanner", [&] { banner->showBanner(2); }, "Show Banner Ads with activity, position = 2"},
        {"hideBanner", [&] { banner->hideBanner(); }, "Dummy Hide Banner"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The controls persist across cases, so only the log is reset; each case is judged by the
        // lines it adds itself.
        log.clear();
        c.call();
        // An empty expected text stands for no line at all, so it is turned into an empty list; a
        // list holding one empty string would demand a blank line.
        EXPECT_EQ(log.lines(), c.line.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.line});
    }
    // Checked after the whole table, so it covers constructions and operations of all three
    // controls.
    EXPECT_TRUE(bridge.calls().empty());
    EXPECT_TRUE(bridge.opened_classes().empty());
}

}  // namespace
