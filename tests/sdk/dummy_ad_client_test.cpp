// The logging-only interstitial client and the factory's choice of client.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform/recording_java_bridge.h"
#include "sdk/android/android_interstitial_ad_client.h"
#include "sdk/api/interstitial_ad_control.h"
#include "sdk/common/dummy_ad_client.h"
#include "sdk/sdk_settings.h"
#include "sdk_test_support.h"

namespace {

using SDK::Api::AdListenerEventAgr;
using SDK::Api::InterstitialAdControl;

// The members are built in declaration order, so the Logging setting and the recording bridge are
// in place before a test body constructs its control. That order matters because the control gets
// its client when it is constructed. The log capture starts last and sees what the test body
// causes.
class LoggingInterstitialTest : public ::testing::Test {
protected:
    sdk_test::SettingsGuard settings{SDK::ClientKind::Logging};
    engine::RecordingJavaBridge bridge;
    // Holds a reference to the bridge above, so it has to be declared after it: it is then
    // destroyed first, and the current bridge never refers to a dead recorder.
    engine::ScopedJavaBridge scoped{bridge};
    sdk_test::LogCapture log;
};

TEST_F(LoggingInterstitialTest, ConstructionLogsCreatedDummyAdClient) {
    InterstitialAdControl control;
    // The whole list is compared, so a second line logged during construction would fail the test
    // too.
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Created DummyAdClient"});
}

TEST_F(LoggingInterstitialTest, EachRequestLogsItsOneLineAndCrossesNoBridge) {
    struct Case {
        const char* name;
        std::function<void(InterstitialAdControl&)> request;
        const char* line;
    };
    // The texts are compared exactly: loadTimeAds expects a blank after Time_ads, while
    // showTimeAds expects none. LoadAndShowTimeAds shares the line of showTimeAds.
    const Case cases[] = {
        {"setAdListener", [](auto& c) { c.setAdListener(); }, "Dummy set ads listener"},
        {"loadAds", [](auto& c) { c.loadAds("game_over"); }, "Dummy load ad with activity, param = game_over"},
        {"loadTimeAds", [](auto& c) { c.loadTimeAds(); }, "Dummy load ad with activity, param = Time_ads "},
        {"loadAndShowAds", [](auto& c) { c.loadAndShowAds("start_app"); },
         "Dummy load & show ad with activity, param = start_app"},
        {"showAds", [](auto& c) { c.showAds("start_app"); }, "Dummy show ad with activity, param = start_app"},
        {"showTimeAds", [](auto& c) { c.showTimeAds(); }, "Dummy show ad with activity, param = Time_ads"},
        {"LoadAndShowTimeAds", [](auto& c) { c.LoadAndShowTimeAds(); }, "Dummy show ad with activity, param = Time_ads"},
        {"showTest", [](auto& c) { c.showTest("hello"); }, "Dummy hello"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InterstitialAdControl control;
        // Constructing the control has just logged its own line, so the log is emptied here to
        // leave only the request's output.
        log.clear();
        c.request(control);
        EXPECT_EQ(log.lines(), std::vector<std::string>{c.line});
    }
    // Clearing the log does not touch the bridge, so one check after the loop covers every case in
    // the table.
    EXPECT_TRUE(bridge.calls().empty());
    EXPECT_TRUE(bridge.opened_classes().empty());
}

TEST_F(LoggingInterstitialTest, AControlBackedByTheDummyNeverRaisesAnEvent) {
    InterstitialAdControl control;
    int raised = 0;
    // One counter serves three events, so a single zero at the end rules out all of them.
    auto count = [&](auto&, const AdListenerEventAgr&) { ++raised; };
    control.AdLoaded.add(count);
    control.AdError.add(count);
    control.AdDismissed.add(count);

    control.setAdListener();
    control.loadAds("game_over");
    control.loadAndShowAds("game_over");
    control.showAds("game_over");

    EXPECT_EQ(raised, 0);
}

TEST(SDKClientFactoryTest, TheSettingChoosesTheClient) {
    engine::RecordingJavaBridge bridge;
    engine::ScopedJavaBridge scoped{bridge};
    {
        // The guard must exist before the control, since the client is picked during construction.
        // The inner scope ends this choice before the next block makes its own.
        sdk_test::SettingsGuard settings{SDK::ClientKind::Android};
        InterstitialAdControl control;
        // dynamic_cast gives null for a pointer to any other client type, so a non-null result
        // proves which class was created.
        EXPECT_NE(dynamic_cast<SDK::Android::AndroidInterstitialAdClient*>(control.client.get()), nullptr);
    }
    {
        sdk_test::SettingsGuard settings{SDK::ClientKind::Logging};
        InterstitialAdControl control;
        EXPECT_NE(dynamic_cast<SDK::Common::DummyAdClient*>(control.client.get()), nullptr);
    }
}

TEST(SdkSettingsTest, ClientKindReadsFromItsName) {
    EXPECT_EQ(SDK::parse_client_kind("android"), SDK::ClientKind::Android);
    EXPECT_EQ(SDK::parse_client_kind("logging"), SDK::ClientKind::Logging);
    // Matching is case-sensitive, and an unknown name yields no value instead of falling back to a
    // default kind.
    EXPECT_EQ(SDK::parse_client_kind("Android"), std::nullopt);
    EXPECT_EQ(SDK::parse_client_kind(""), std::nullopt);
}

TEST(SdkSettingsTest, TheAndroidClientOpensTheConfiguredAdsClass) {
    sdk_test::SettingsGuard settings{SDK::ClientKind::Android};
    // Set before the control is built, because the Android client opens its Ads class during
    // construction; a later change would come after the class was already chosen.
    SDK::settings().java_classes.AdsClassName = "org.example.OtherAds";
    engine::RecordingJavaBridge bridge;
    engine::ScopedJavaBridge scoped{bridge};

    InterstitialAdControl control;
    control.loadAds("game_over");

    ASSERT_EQ(bridge.calls().size(), 1u);
    EXPECT_EQ(bridge.calls()[0].class_name, "org.example.OtherAds");
}

}  // namespace
