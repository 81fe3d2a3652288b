// The app's Java side: our services library in the real VM behind the game's interstitials, its card on
// the main loop, and the choice of library the log reports.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <nlohmann/json.hpp>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/game_app.h"
#include "app/headless_run.h"
#include "app/java_services.h"
#include "engine/simulated/ad_cards.h"
#include "engine/headless/headless_backend.h"
#include "engine/io/log.h"
#include "engine/platform/java_bridge.h"
#include "sdk/api/interstitial_ad_control.h"
#include "sdk/sdk_settings.h"

namespace {

// Log lines from every thread.
class Lines {
public:
    Lines()
        : m_id(engine::log::subscribe([this](engine::LogLevel, const std::string& line) {
              std::lock_guard lock(m_mutex);
              m_lines.push_back(line);
          })) {}
    ~Lines() { engine::log::unsubscribe(m_id); }
    bool has(const std::string& start) {
        std::lock_guard lock(m_mutex);
        for (const auto& line : m_lines)
            if (line.starts_with(start)) return true;
        return false;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
    int m_id;
};

// Options with a data folder of the test's own.
AppOptions options_with(JavaChoice java) {
    AppOptions options;
    options.java = java;
    options.data_dir = (std::filesystem::temp_directory_path() /
                        ("tumbleroo-java-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())))
                           .string();
    return options;
}

TEST(JavaServicesTest, TheSimulatedChoiceStartsNoVmAndSaysSo) {
    Lines lines;
    AppOptions options = options_with(JavaChoice::Simulated);
    GameApp app(options);
    EXPECT_EQ(JavaServices::start(options, app, "the logging-only clients", false), nullptr);
    EXPECT_TRUE(lines.has("Java: the services run on the logging-only clients (--java simulated)"));
}

#if TUMBLEROO_HAS_JNI

TEST(JavaServicesTest, AnInterstitialOfTheJavaLibraryShowsAsACardAndReportsItsDismissal) {
    Lines lines;
    engine::HeadlessBackend hb;
    AppOptions options = options_with(JavaChoice::Jni);
    GameApp app(options);
    auto java = JavaServices::start(options, app, "the logging-only clients", false);
    ASSERT_NE(java, nullptr);
    EXPECT_TRUE(lines.has("Java: the services run in the Java VM 1"));
    EXPECT_EQ(&engine::java_bridge(), &java->bridge());
    java->show_ads_in(hb.world());

    SDK::settings().client_kind = SDK::ClientKind::Android;
    {
        // What the handlers see, read on the main loop only: the events arrive on the library's thread.
        std::mutex mutex;
        std::vector<std::string> heard;
        std::vector<std::thread::id> threads;
        SDK::Api::InterstitialAdControl control;
        control.setAdListener();
        auto record = [&](const char* name) {
            return [&, name](auto&, const SDK::Api::AdListenerEventAgr& args) {
                std::lock_guard lock(mutex);
                heard.push_back(std::string(name) + " " + args.param);
                threads.push_back(std::this_thread::get_id());
            };
        };
        control.AdLoaded.add(record("AdLoaded"));
        control.AdDismissed.add(record("AdDismissed"));
        auto heard_count = [&] {
            std::lock_guard lock(mutex);
            return heard.size();
        };
        // The library answers in wall-clock time: frames go on, each a little apart, until it has.
        auto step_until = [&](const std::function<bool()>& done) {
            for (int i = 0; i < 500 && !done(); ++i) {
                hb.step();
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            return done();
        };

        control.loadAds("game_over");
        ASSERT_TRUE(step_until([&] { return heard_count() == 1; }));
        control.showAds("game_over");
        ASSERT_TRUE(step_until([&] { return java->cards()->showing(); }));
        EXPECT_EQ(heard_count(), 1u);  // no dismissal while the card shows
        java->cards()->close();
        ASSERT_TRUE(step_until([&] { return heard_count() == 2; }));

        std::lock_guard lock(mutex);
        EXPECT_EQ(heard, (std::vector<std::string>{"AdLoaded game_over", "AdDismissed game_over"}));
        for (auto thread : threads) EXPECT_NE(thread, std::this_thread::get_id());
    }
}

TEST(JavaServicesTest, ADefaultStartGoneBeforeItJoinsTheVmLeavesTheBridgeAsItWas) {
    // The VM starts and the library is made ready on threads of their own while the first frame goes on;
    // services that go meanwhile wait for them and put nothing of theirs in place.
    engine::HeadlessBackend hb;
    AppOptions options = options_with(JavaChoice::Auto);
    GameApp app(options);
    engine::JavaBridge* before = &engine::java_bridge();
    {
        auto java = JavaServices::start(options, app, "the logging-only clients", true);
        ASSERT_NE(java, nullptr);
        java->show_ads_in(hb.world());
        hb.step();
    }
    EXPECT_EQ(&engine::java_bridge(), before);
}

TEST(JavaServicesTest, AHeadlessRunOnTheJavaLibraryIsTheRunOnTheSimulatedOne) {
    // The same seed through the splash, the notifications and a whole song: the summary and the week of
    // notifications the plugin wrote must not depend on which library answered.
    struct Played {
        std::string summary;
        nlohmann::json schedule;
    };
    auto play = [](JavaChoice java) {
        AppOptions options = options_with(java);
        options.data_dir = *options.data_dir + (java == JavaChoice::Jni ? "-jni" : "-simulated");
        std::filesystem::remove_all(*options.data_dir);
        options.headless = options.autoplay = true;
        engine::log::set_echo(false);
        HeadlessRun run = run_autoplay_headless(options);
        engine::log::set_echo(true);
        EXPECT_TRUE(run.reached_results) << run.stuck_reason;
        AutoplaySummary summary = run.summary;
        // Figures of the machine, not of the run.
        summary.wall_ms = 0;
        summary.first_frame_ms.reset();
        summary.peak_rss_mb = 0;
        Played played{summary.to_json(), nlohmann::json::parse(std::ifstream(*options.data_dir + "/notifications.json"),
                                                               nullptr, false)};
        std::filesystem::remove_all(*options.data_dir);
        return played;
    };
    Lines lines;
    Played on_java = play(JavaChoice::Jni);
    EXPECT_TRUE(lines.has("Java: the services run in the Java VM"));
    Played simulated = play(JavaChoice::Simulated);
    EXPECT_EQ(on_java.summary, simulated.summary);
    ASSERT_TRUE(on_java.schedule.is_array());
    ASSERT_TRUE(simulated.schedule.is_array());
    ASSERT_EQ(on_java.schedule.size(), simulated.schedule.size());
    EXPECT_GE(on_java.schedule.size(), 7u);
    for (std::size_t i = 0; i < on_java.schedule.size(); ++i) {
        SCOPED_TRACE(i);
        nlohmann::json a = on_java.schedule[i], b = simulated.schedule[i];
        // The two runs start a moment apart: their delays differ by at most that moment.
        EXPECT_LE(std::abs(a["delay_seconds"].get<int>() - b["delay_seconds"].get<int>()), 2);
        // Both libraries write the local time it falls due, to the second, in one form.
        const auto due = [](const nlohmann::json& entry) {
            std::tm parts{};
            std::istringstream text(entry["due"].get<std::string>());
            text >> std::get_time(&parts, "%Y-%m-%d %H:%M:%S");
            EXPECT_TRUE(text && text.peek() == EOF) << entry["due"];
            return ::timegm(&parts);
        };
        EXPECT_LE(std::abs(due(a) - due(b)), 10) << a["due"] << " against " << b["due"];
        for (auto* entry : {&a, &b}) {
            entry->erase("delay_seconds");
            entry->erase("due");
        }
        EXPECT_EQ(a, b);
    }
}

#endif

}  // namespace
