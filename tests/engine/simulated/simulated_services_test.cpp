// The simulated services library and notification plugin: what they answer, when, and on which thread.
#include "engine/simulated/simulated_ads.h"

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/headless/headless_backend.h"
#include "engine/render/sprite.h"
#include "engine/simulated/ad_cards.h"

namespace {

using engine::JavaValue;

// A listener the game would hand over: records each call with the thread it came on.
class Probe final : public engine::JavaProxy {
public:
    explicit Probe(std::string name) : engine::JavaProxy(std::move(name)) {}
    // Calls can arrive on a thread of the library's own, hence the lock. Both lists grow under the
    // same lock, so threads[i] is the thread that made call heard[i].
    engine::JavaValue invoke(std::string_view method, const std::vector<engine::JavaValue>& args) override {
        std::lock_guard lock(mutex);
        heard.push_back(std::string(method) + "(" + engine::describe_args(args) + ")");
        threads.push_back(std::this_thread::get_id());
        return {};
    }
    // Returns a copy taken under the lock, so a test can compare it while another thread may still
    // be adding calls.
    std::vector<std::string> calls() {
        std::lock_guard lock(mutex);
        return heard;
    }
    std::mutex mutex;
    std::vector<std::string> heard;
    std::vector<std::thread::id> threads;
};

class SimulatedServicesTest : public ::testing::Test {
protected:
    // Takes the config by value and clears only the two delays, so other settings passed in
    // survive. A zero delay still does not mean an answer inside the call itself.
    engine::SimulatedServicesConfig instant(engine::SimulatedServicesConfig c = {}) {
        c.init_seconds = c.load_seconds = 0.0f;
        return c;
    }
    // One frame start of a headless run.
    void frame(engine::SimulatedServices& s) {
        // After init, settle() alone leaves the listener unheard, while pump() followed by
        // settle() brings the answer. Tests count on answers having arrived when this returns.
        s.pump();
        s.settle();
    }
    engine::JavaValue call(engine::SimulatedServices& s, const std::string& cls, const char* method,
                           std::vector<JavaValue> args = {}) {
        return s.call_static(s.find_class(cls), method, std::move(args));
    }

    // Each test builds its services as a local on this backend's world, so they are destroyed
    // before the backend is.
    engine::HeadlessBackend hb;
    // A default config read only for its class names. It matches the services under test because
    // no test changes those names in the config it passes in.
    engine::SimulatedServicesConfig names;
};

TEST_F(SimulatedServicesTest, InitReportsOnFinishFromItsOwnThreadNeverBeforeTheNextFrame) {
    engine::SimulatedServices services(hb.world(), instant());
    auto listener = std::make_shared<Probe>("SDKListener");
    call(services, names.sdk_class, "init",
         {std::int32_t{193}, services.current_activity(), "id", "app", "key", listener});
    // Even with no delay and all work settled, nothing may be heard until a frame has been pumped.
    services.settle();
    EXPECT_TRUE(listener->calls().empty()) << "the caller subscribes after the call returns";
    frame(services);
    EXPECT_EQ(listener->calls(), std::vector<std::string>{"onFinish(1, \"ready\")"});
    EXPECT_NE(listener->threads.at(0), std::this_thread::get_id());
    // No loadExitAds call was made: finishing init loads the exit ad by itself.
    EXPECT_TRUE(services.exit_ad_loaded());
}

TEST_F(SimulatedServicesTest, ASilentLibraryNeverFinishes) {
    engine::SimulatedServicesConfig c = instant();
    c.answers_init = false;
    engine::SimulatedServices services(hb.world(), c);
    auto listener = std::make_shared<Probe>("SDKListener");
    call(services, names.sdk_class, "init", {std::int32_t{193}, services.current_activity(), "a", "b", "c", listener});
    // With no delay an answer would come on the first frame, so five quiet frames show silence and
    // not mere lateness.
    for (int i = 0; i < 5; ++i) frame(services);
    EXPECT_TRUE(listener->calls().empty());
    EXPECT_FALSE(services.exit_ad_loaded());
}

TEST_F(SimulatedServicesTest, InterstitialsLoadOrFailBySettingAndShowOnceAsACard) {
    struct Case {
        const char* name;
        bool ads;
        bool answers;
        std::vector<std::string> heard;
    };
    // The third case differs from the second in that ads are on but the load gets neither onLoaded
    // nor onError.
    const Case cases[] = {
        {"ads on", true, true, {"onLoaded(\"start_app\")"}},
        {"ads off", false, true, {"onError(\"start_app\", \"No fill: ads are off\")"}},
        {"loads never answer", true, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::SimulatedServicesConfig config = instant();
        config.ads_enabled = c.ads;
        config.answers_loads = c.answers;
        // New services for each case, so a load from one case cannot be shown in the next.
        engine::SimulatedServices services(hb.world(), config);
        auto listener = std::make_shared<Probe>("AdsListener");
        call(services, names.ads_class, "setAdListener", {listener});
        call(services, names.ads_class, "loadAds", {"start_app", services.current_activity()});
        frame(services);
        EXPECT_EQ(listener->calls(), c.heard);
        // Asked for in every case, including those where nothing was loaded; these must put up no
        // card.
        call(services, names.ads_class, "showAds", {"start_app", services.current_activity()});
        frame(services);
        EXPECT_EQ(services.showing(), c.ads && c.answers);
        if (!services.showing()) continue;
        services.cards().close();
        frame(services);
        // Only the last call is compared, so this does not fix what the listener hears between the
        // load and the dismissal.
        EXPECT_EQ(listener->calls().back(), "onDismissed(\"start_app\")");
        call(services, names.ads_class, "showAds", {"start_app", services.current_activity()});
        frame(services);
        EXPECT_FALSE(services.showing()) << "one show per load";
    }
}

TEST_F(SimulatedServicesTest, TheExitAdShowsOncePerLoadAndWaitsWhileAnotherCardIsUp) {
    engine::SimulatedServices services(hb.world(), instant());
    EXPECT_EQ(call(services, names.ads_class, "isExitAdLoaded"), JavaValue(false));
    call(services, names.ads_class, "loadExitAds", {services.current_activity()});
    // No frame is pumped: settling is enough for the loaded state to change, unlike the init
    // callback, which needs a frame.
    services.settle();
    EXPECT_EQ(call(services, names.ads_class, "isExitAdLoaded"), JavaValue(true));
    // Put up straight through the cards, without a load, only to occupy the screen. Its close
    // callback does nothing.
    services.cards().show_interstitial("Other", [] {});
    call(services, names.ads_class, "showExitAds", {services.current_activity()});
    frame(services);
    EXPECT_EQ(call(services, names.ads_class, "isExitAdLoaded"), JavaValue(true)) << "not spent under another card";
    services.cards().close();
    frame(services);
    // The ad is asked for again here; the test does not count on the earlier request being
    // remembered.
    call(services, names.ads_class, "showExitAds", {services.current_activity()});
    frame(services);
    EXPECT_TRUE(services.showing());
    // The card is still up at this point, so the ad counts as spent when it is shown, not when it
    // is closed.
    EXPECT_EQ(call(services, names.ads_class, "isExitAdLoaded"), JavaValue(false));
}

TEST_F(SimulatedServicesTest, TheMoreAppsListNamesThreeAppsWhoseIconsShipWithTheGame) {
    engine::SimulatedServices services(hb.world(), instant());
    const std::string text = call(services, names.ads_class, "getMoreApp", {services.current_activity()}).as_string();
    const auto list = nlohmann::json::parse(text);
    ASSERT_EQ(list.size(), 3u);
    for (const auto& app : list) {
        const std::string icon = app.at("icon");
        // rfind with position 0 looks only at the very start, so 0 means the prefix is there. The
        // test must stop if it is not, because the next check cuts off exactly those seven
        // characters to get a plain path.
        ASSERT_EQ(icon.rfind("file://", 0), 0u) << icon;
        EXPECT_TRUE(std::filesystem::exists(icon.substr(7))) << icon;
        EXPECT_EQ(app.at("url").get<std::string>(), "market://details?id=" + app.at("package_name").get<std::string>());
    }
    EXPECT_NE(call(services, names.ads_class, "getRatingDialog", {services.current_activity()}).as_string(), "");
}

TEST_F(SimulatedServicesTest, ThePluginKeepsTheScheduleAndWritesItToItsFile) {
    // The schedule goes to the temporary directory, and the file is removed at the end of the
    // test.
    const auto file = std::filesystem::temp_directory_path() /
                      ("tumbleroo-schedule-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + ".json");
    engine::SimulatedServicesConfig config = instant();
    config.schedule_file = file;
    engine::SimulatedServices services(hb.world(), config);
    const JavaValue context = services.call(services.current_activity(), "getApplicationContext");
    call(services, names.plugin_class, "startSpecial",
         {context, std::int32_t{5}, "Tumbleroo", "Hello", std::int32_t{1}, std::int32_t{60}, "d1"});
    call(services, names.plugin_class, "start",
         {context, std::int32_t{6}, "Tumbleroo", "Again", std::int32_t{1}, std::int32_t{120}, "d2"});
    // Cancelling goes by id alone: 5 was made by startSpecial, and 6 must stay untouched. The call
    // gets the activity, while the two starts got the application context.
    call(services, names.plugin_class, "CancelScheduledNotification", {services.current_activity(), std::int32_t{5}});
    const auto schedule = services.schedule();
    ASSERT_EQ(schedule.size(), 1u);
    EXPECT_EQ(schedule[0].id, 6);
    EXPECT_EQ(schedule[0].text, "Again");
    EXPECT_EQ(schedule[0].delay_seconds, 120);
    // The survivor came from start; only startSpecial should mark an entry as special.
    EXPECT_FALSE(schedule[0].special);
    // Read after the cancel with no frame in between, so the file must already hold the one
    // remaining entry, not the two that were started.
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    const auto written = nlohmann::json::parse(text.str());
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].at("call_back"), "d2");
    // Only the length of this text is checked, not the time in it.
    EXPECT_EQ(written[0].at("due").get<std::string>().size(), 19u);
    std::filesystem::remove(file);
}

}  // namespace
