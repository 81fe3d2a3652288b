// One table of the interstitial client's Java calls and callbacks, run against the recording bridge and
// against the real Java VM with our services library: both must see the same calls and raise the same events.
#include <chrono>
#include <condition_variable>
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

#include "engine/platform/recording_java_bridge.h"
#include "sdk/android/utils.h"
#include "sdk/api/interstitial_ad_control.h"
#include "sdk_test_support.h"
#if TUMBLEROO_HAS_JNI
#include "engine/platform/jni_java_bridge.h"
#include "jni_test_support.h"
#endif

namespace {

using engine::JavaValue;
using SDK::Api::AdListenerEventAgr;
using SDK::Api::InterstitialAdControl;

enum class Side { Recording, RealVm };

void PrintTo(Side side, std::ostream* out) { *out << (side == Side::Recording ? "the recording bridge" : "the real VM"); }

std::string simple_name(const std::string& class_name) { return class_name.substr(class_name.rfind('.') + 1); }

// Events as subscribers heard them ("AdLoaded game_over ''"), with the threads they came on.
class Heard {
public:
    void listen(InterstitialAdControl& control) {
        auto record = [this](const char* name) {
            return [this, name](InterstitialAdControl&, const AdListenerEventAgr& args) {
                std::lock_guard lock(m_mutex);
                m_events.push_back(std::string(name) + " " + args.param + " '" + args.error + "'" +
                                   (args.adsType.empty() ? "" : " adsType!"));
                m_threads.push_back(std::this_thread::get_id());
                m_changed.notify_all();
            };
        };
        control.AdLoaded.add(record("AdLoaded"));
        control.AdError.add(record("AdError"));
        control.AdDismissed.add(record("AdDismissed"));
    }

    // Waits (a generous while: the library answers on its own thread) until `count` events came.
    std::vector<std::string> wait_for(std::size_t count) {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_events.size() >= count; });
        return m_events;
    }

    std::vector<std::thread::id> threads() {
        std::lock_guard lock(m_mutex);
        return m_threads;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_events;
    std::vector<std::thread::id> m_threads;
};

// A callback the services library makes, by method name.
struct Report {
    const char* method;
    std::vector<JavaValue> args;
};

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
            m_jni->call_static(m_ads, "reset");
            m_jni->call_static(m_journal, "take");
#else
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
        if (real_vm()) m_jni->call_static(m_ads, "configure", {enabled, std::int32_t{0}});
#endif
        (void)enabled;
    }

    // The calls the Java side received since the last look, one line each.
    std::vector<std::string> take_calls() {
        std::vector<std::string> lines;
#if TUMBLEROO_HAS_JNI
        if (real_vm()) {
            std::istringstream text(m_jni->call_static(m_journal, "take").as_string());
            for (std::string line; std::getline(text, line);) lines.push_back(line);
            return lines;
        }
#endif
        for (const engine::JavaCall& call : m_recording.calls()) {
            std::string line = simple_name(call.class_name) + "." + call.method + "(";
            for (std::size_t i = 0; i < call.args.size(); ++i) {
                const JavaValue& arg = call.args[i];
                std::string text = engine::describe(arg);
                if (arg == JavaValue(m_recording.current_activity())) text = "activity";
                line += (i ? ", " : "") + text;
            }
            lines.push_back(line + ")");
        }
        m_recording.clear_calls();
        return lines;
    }

    // What the library reports after a request. The real one makes these calls itself, from its own thread;
    // for the recording bridge the test makes them, from a thread of its own, as the library would.
    void library_reports(const std::vector<Report>& reports) {
        if (real_vm() || reports.empty()) return;
        auto proxy = m_recording.last_proxy(SDK::Android::Utils::AdsListenerClassName());
        ASSERT_TRUE(proxy);
        std::thread library([&] {
            for (const Report& r : reports) m_recording.invoke_proxy(*proxy, r.method, r.args);
        });
        library.join();
    }

    sdk_test::SettingsGuard m_settings{SDK::ClientKind::Android};
    engine::RecordingJavaBridge m_recording;
    std::optional<engine::ScopedJavaBridge> m_scoped;
#if TUMBLEROO_HAS_JNI
    std::unique_ptr<engine::JniJavaBridge> m_jni;
    engine::JavaClass m_ads, m_journal;
#endif
};

TEST_P(BridgeAgreementTest, EveryRequestCrossesWithItsArgumentsInOrder) {
    const std::string listener = "proxy<" + SDK::Android::Utils::AdsListenerClassName() + ">";
    struct Case {
        const char* name;
        std::function<void(InterstitialAdControl&)> request;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"setAdListener hands a listener", [](auto& c) { c.setAdListener(); }, {"Ads.setAdListener(" + listener + ")"}},
        {"loadAds: the placement before the activity", [](auto& c) { c.loadAds("start_app"); },
         {"Ads.loadAds(\"start_app\", activity)"}},
        {"loadTimeAds: only the activity", [](auto& c) { c.loadTimeAds(); }, {"Ads.loadAds(activity)"}},
        {"showTimeAds", [](auto& c) { c.showTimeAds(); }, {"Ads.showAds(activity)"}},
        {"LoadAndShowTimeAds only shows", [](auto& c) { c.LoadAndShowTimeAds(); }, {"Ads.showAds(activity)"}},
        {"loadAndShowAds", [](auto& c) { c.loadAndShowAds("game_over"); }, {"Ads.loadAndShowAds(\"game_over\", activity)"}},
        {"showAds", [](auto& c) { c.showAds("game_over"); }, {"Ads.showAds(\"game_over\", activity)"}},
        {"showTest makes no call", [](auto& c) { c.showTest("anything"); }, {}},
    };
    set_ads(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InterstitialAdControl control;
        c.request(control);
        EXPECT_EQ(take_calls(), c.calls);
    }
}

TEST_P(BridgeAgreementTest, TheLibrarysAnswersRaiseTheEventsOnTheLibrarysThread) {
    struct Step {
        std::function<void(InterstitialAdControl&)> request;
        std::vector<Report> reports;  // what the library answers to it
    };
    struct Case {
        const char* name;
        bool ads_enabled;
        std::vector<Step> steps;
        std::vector<std::string> heard;
    };
    const Case cases[] = {
        {"a load that succeeds", true, {{[](auto& c) { c.loadAds("game_over"); }, {{"onLoaded", {"game_over"}}}}},
         {"AdLoaded game_over ''"}},
        {"a load that fails", false,
         {{[](auto& c) { c.loadAds("start_app"); }, {{"onError", {"start_app", "No fill: ads are off"}}}}},
         {"AdError start_app 'No fill: ads are off'"}},
        {"a loaded ad shown and closed", true,
         {{[](auto& c) { c.loadAds("start_app"); }, {{"onLoaded", {"start_app"}}}},
          {[](auto& c) { c.showAds("start_app"); }, {{"onDismissed", {"start_app"}}}}},
         {"AdLoaded start_app ''", "AdDismissed start_app ''"}},
        {"load and show in one request", true,
         {{[](auto& c) { c.loadAndShowAds("game_over"); }, {{"onLoaded", {"game_over"}}, {"onDismissed", {"game_over"}}}}},
         {"AdLoaded game_over ''", "AdDismissed game_over ''"}},
        {"the default interstitial reports under no placement", true,
         {{[](auto& c) { c.loadTimeAds(); }, {{"onLoaded", {""}}}},
          {[](auto& c) { c.showTimeAds(); }, {{"onDismissed", {""}}}}},
         {"AdLoaded  ''", "AdDismissed  ''"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_ads(c.ads_enabled);
        Heard heard;
        InterstitialAdControl control;
        control.setAdListener();
        heard.listen(control);
        std::size_t expected = 0;
        for (const Step& step : c.steps) {
            step.request(control);
            library_reports(step.reports);
            expected += step.reports.size();
            // The next request waits for the answers, as an owner does.
            heard.wait_for(expected);
        }
        EXPECT_EQ(heard.wait_for(c.heard.size()), c.heard);
        for (std::thread::id thread : heard.threads()) EXPECT_NE(thread, std::this_thread::get_id());
    }
}

TEST_P(BridgeAgreementTest, AJavaFailureInARequestIsLoggedAndReportedAsALoadError) {
    sdk_test::LogCapture log;
    if (real_vm()) {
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
    EXPECT_NO_THROW(control.loadAds("game_over"));
    // Reported at once on the caller's thread: the failure never reached the library.
    ASSERT_EQ(heard.wait_for(1).size(), 1u);
    EXPECT_NE(heard.wait_for(1)[0].find("AdError game_over '"), std::string::npos);
    EXPECT_NE(heard.wait_for(1)[0].find("java.lang.IllegalStateException: ad network down"), std::string::npos);
    ASSERT_FALSE(log.errors().empty());
    EXPECT_NE(log.errors().back().find("Interstitial ads: loadAds failed: "), std::string::npos) << log.errors().back();
}

TEST_P(BridgeAgreementTest, ASubscriberThatThrowsIsLoggedAndTheLibraryGoesOn) {
    set_ads(true);
    sdk_test::LogCapture log;
    Heard heard;
    InterstitialAdControl control;
    control.setAdListener();
    control.AdLoaded.add([](auto&, const AdListenerEventAgr&) { throw std::runtime_error("subscriber broke"); });
    heard.listen(control);
    control.loadAds("game_over");
    library_reports({{"onLoaded", {"game_over"}}});
    heard.wait_for(1);
    control.loadAds("start_app");
    library_reports({{"onLoaded", {"start_app"}}});
    EXPECT_EQ(heard.wait_for(2), (std::vector<std::string>{"AdLoaded game_over ''", "AdLoaded start_app ''"}));
    auto errors = log.errors();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "Event subscriber threw: subscriber broke");
}

INSTANTIATE_TEST_SUITE_P(Bridges, BridgeAgreementTest, ::testing::Values(Side::Recording, Side::RealVm),
                         [](const auto& info) { return info.param == Side::Recording ? "Recording" : "RealVm"; });

}  // namespace
