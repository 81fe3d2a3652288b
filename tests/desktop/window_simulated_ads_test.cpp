// The simulated ad network in the window: rewarded cards with their countdown, interstitials through the
// game's own interstitial control and the Java bridge.
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>

#include "engine/simulated/ad_cards.h"
#include "engine/simulated/simulated_ads.h"
#include "engine/platform/rewarded_ads.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_events.h"
#include "engine/ui/ui_rect.h"
#include "sdk/api/interstitial_ad_control.h"
#include "sdk/sdk_settings.h"
#include "window_fixture.h"

namespace {

using engine::RewardedResult;

// Plays simulated ads in a desktop window and checks what the game is told about them. Rewarded
// videos are asked for through the engine's rewarded-ads interface and answer with a callback,
// while interstitials go through the game's control and the Java bridge, whose answers come from
// the library's own thread. Tests therefore run frames and wait for an event before they check
// what followed from it. A derived fixture switches the ads off, and a noting listener is used to
// call the bridge directly.
class SimulatedAds : public desktop_test::WindowTest {
protected:
    // The game's controls reach the services library through the Java bridge, as on a phone.
    void SetUp() override {
        // The settings are shared by the whole test program, so the old kind is kept here for
        // TearDown to put back.
        m_kind = SDK::settings().client_kind;
        // Set before the base set-up, so the window and its services start with the kind already
        // in place.
        SDK::settings().client_kind = SDK::ClientKind::Android;
        WindowTest::SetUp();
    }
    desktop_test::WindowServices services() override {
        desktop_test::WindowServices s;
        // The library takes its class names from the settings the tests look classes up by. With
        // differing names the calls would go to an unknown class, which is answered with null.
        const auto& names = SDK::settings().java_classes;
        s.library.sdk_class = names.SDKNewClassName;
        s.library.ads_class = names.AdsClassName;
        s.library.rewarded_class = names.RewardedActivityClassName;
        s.library.tracking_class = names.FirebaseTrackingClassName;
        s.library.load_seconds = 0.05f;
        return s;
    }
    void TearDown() override {
        // The kind is put back after the window is gone, so nothing is torn down under a changed
        // setting.
        WindowTest::TearDown();
        SDK::settings().client_kind = m_kind;
    }
    // Frames until `done` holds, giving the services library's thread real time to answer.
    bool frames_until(const std::function<bool()>& done, int max_frames = 400) {
        for (int i = 0; i < max_frames; ++i) {
            if (done()) return true;
            backend->frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    }
    void tap_close(engine::AdCards& cards) {
        // A failed ASSERT leaves this helper but not the test that called it; the test goes on to
        // its next line.
        ASSERT_NE(cards.close_button(), nullptr);
        backend->tap(engine::UiEvents::screen_center_of(*cards.close_button()));
        // Two frames for the tap to be delivered and the card to react before the caller looks.
        backend->frame();
        backend->frame();
    }

private:
    SDK::ClientKind m_kind = SDK::ClientKind::Android;
};

TEST_F(SimulatedAds, RewardedVideoFinishesWhenItsCountdownRunsOut) {
    std::vector<RewardedResult> results;
    ASSERT_TRUE(engine::rewarded_ads().is_ready("rewardedVideo"));
    engine::rewarded_ads().show("rewardedVideo", [&](RewardedResult r) { results.push_back(r); });
    EXPECT_FALSE(engine::rewarded_ads().is_ready("rewardedVideo")) << "one video at a time";
    // A frame is 20 ms of game time, so 140 frames stop just short of the end and the 15 below
    // bring it to 3.1 s. The countdown has to run out between the two.
    backend->run_frames(140);  // 2.8 s
    EXPECT_TRUE(results.empty());
    EXPECT_TRUE(simulated->rewarded().showing());
    backend->run_frames(15);
    EXPECT_EQ(results, std::vector<RewardedResult>{RewardedResult::Finished});
    EXPECT_FALSE(simulated->rewarded().showing());
    // Another 4 s, in which a second callback for the same show would turn up.
    backend->run_frames(200);
    EXPECT_EQ(results.size(), 1u) << "one result per show";
}

TEST_F(SimulatedAds, ClosingTheVideoEarlySkipsItAndTheGameUnderneathHearsNoTap) {
    // A game button under the card, where the close button lies.
    auto* ui = world().create_object("GameCanvas");
    ui->add_component<engine::Canvas>();
    // Canvas and button are both stretched, so wherever the close button lies the game's button is
    // beneath it, and a tap passing through would be counted.
    ui->add_component<engine::UiRect>()->stretch();
    auto* under = ui->create_child("Under");
    under->add_component<engine::UiRect>()->stretch();
    under->add_component<engine::Image>();
    int game_clicks = 0;
    under->add_component<engine::Button>()->on_click.add([&] { ++game_clicks; });

    std::vector<RewardedResult> results;
    engine::rewarded_ads().show("rewardedVideo", [&](RewardedResult r) { results.push_back(r); });
    // One second in, well before the countdown ends, so the result can be Skipped and not
    // Finished.
    backend->run_frames(50);
    tap_close(simulated->rewarded().cards());
    backend->frame();
    EXPECT_EQ(results, std::vector<RewardedResult>{RewardedResult::Skipped});
    EXPECT_EQ(game_clicks, 0);
    EXPECT_FALSE(simulated->rewarded().showing());
}

// Changes just the ads switch and keeps the class names and load time of the base. The override is
// private but still reached, because the call is virtual.
class SimulatedAdsOff : public SimulatedAds {
    desktop_test::WindowServices services() override {
        auto s = SimulatedAds::services();
        s.ads_enabled = false;
        return s;
    }
};

TEST_F(SimulatedAdsOff, RewardedVideosAreNeverReadyAndFailWithoutACard) {
    EXPECT_FALSE(engine::rewarded_ads().is_ready("rewardedVideo"));
    std::vector<RewardedResult> results;
    // Showing without a ready video still gives an answer, Failed, so a game waiting for its
    // callback is not left hanging.
    engine::rewarded_ads().show("rewardedVideo", [&](RewardedResult r) { results.push_back(r); });
    backend->frame();
    EXPECT_EQ(results, std::vector<RewardedResult>{RewardedResult::Failed});
    EXPECT_FALSE(simulated->rewarded().showing());
}

// What the game's interstitial control hears; its events come from the services library's thread.
struct Heard {
    std::mutex mutex;
    std::vector<std::string> events;
    void add(std::string e) {
        // Events are added on the library's thread while the test searches the list on its own, so
        // both methods take the lock.
        std::lock_guard lock(mutex);
        events.push_back(std::move(e));
    }
    // Matches the whole text, kind and placement together: "loaded game_over" is not found by
    // "loaded".
    bool has(const std::string& e) {
        std::lock_guard lock(mutex);
        return std::find(events.begin(), events.end(), e) != events.end();
    }
};

// The handlers hold a reference to `heard`, so it must outlive the control. The tests declare it
// first, which makes it the last to be destroyed.
void listen(SDK::Api::InterstitialAdControl& control, Heard& heard) {
    control.AdLoaded.add([&](auto&, const SDK::Api::AdListenerEventAgr& a) { heard.add("loaded " + a.param); });
    control.AdError.add([&](auto&, const SDK::Api::AdListenerEventAgr& a) { heard.add("error " + a.param); });
    control.AdDismissed.add([&](auto&, const SDK::Api::AdListenerEventAgr& a) { heard.add("dismissed " + a.param); });
}

TEST_F(SimulatedAds, InterstitialLoadsShowsAsACardAndReportsItsDismissal) {
    Heard heard;
    SDK::Api::InterstitialAdControl control;
    listen(control, heard);
    // The handlers are attached and the listener set before the load starts, so an early answer
    // cannot be missed.
    control.setAdListener();
    control.loadAds("game_over");
    ASSERT_TRUE(frames_until([&] { return heard.has("loaded game_over"); }));

    control.showAds("game_over");
    backend->frame();
    auto* services = &simulated->services();
    ASSERT_TRUE(services->showing());
    EXPECT_FALSE(services->is_loaded("game_over")) << "a shown ad is used up";
    // Two seconds of frames: unlike a rewarded video, the card must not end by itself.
    backend->run_frames(100);
    EXPECT_TRUE(services->showing()) << "an interstitial waits for the player";

    tap_close(services->cards());
    EXPECT_FALSE(services->showing());
    // The card is gone at once, but the report takes the way over the library's thread, so it is
    // waited for.
    EXPECT_TRUE(frames_until([&] { return heard.has("dismissed game_over"); }));
}

TEST_F(SimulatedAds, ShowingAnInterstitialThatNeverLoadedShowsNothing) {
    Heard heard;
    SDK::Api::InterstitialAdControl control;
    listen(control, heard);
    control.setAdListener();
    control.showAds("start_app");
    // With no load before the show, a few frames give a wrongly shown card time to appear.
    backend->run_frames(3);
    EXPECT_FALSE(simulated->services().showing());
}

TEST_F(SimulatedAdsOff, EveryInterstitialLoadFails) {
    Heard heard;
    SDK::Api::InterstitialAdControl control;
    listen(control, heard);
    control.setAdListener();
    control.loadAds("start_app");
    ASSERT_TRUE(frames_until([&] { return heard.has("error start_app"); }));
    // Asked after the error has arrived, when the load has had its answer.
    EXPECT_FALSE(heard.has("loaded start_app"));
    control.showAds("start_app");
    backend->run_frames(3);
    EXPECT_FALSE(simulated->services().showing());
}

// A listener as the game hands it across the bridge: it notes the library's calls.
class NotingProxy : public engine::JavaProxy {
public:
    NotingProxy() : engine::JavaProxy("listener") {}
    // Notes the method's name, ignores the arguments and answers with an empty value, so any
    // callback is accepted.
    engine::JavaValue invoke(std::string_view method, const std::vector<engine::JavaValue>&) override {
        heard.add(std::string(method));
        return {};
    }
    Heard heard;
};

TEST_F(SimulatedAds, ServicesReportInitialisationFinishedAfterInitReturns) {
    auto& bridge = simulated->services();
    auto proxy = std::make_shared<NotingProxy>();
    engine::JavaClass sdk = bridge.find_class(SDK::settings().java_classes.SDKNewClassName);
    bridge.call_static(sdk, "init", {std::int32_t{193}, bridge.current_activity(), "f", "a", "k", proxy});
    // No frame has run since the call, so an onFinish found here would have been sent from within
    // init itself.
    EXPECT_FALSE(proxy->heard.has("onFinish")) << "not from inside the call";
    EXPECT_TRUE(frames_until([&] { return proxy->heard.has("onFinish"); }));
}

TEST_F(SimulatedAds, ServicesPlayTheirOwnRewardedVideo) {
    auto& bridge = simulated->services();
    auto proxy = std::make_shared<NotingProxy>();
    engine::JavaClass rewarded = bridge.find_class(SDK::settings().java_classes.RewardedActivityClassName);
    // The listener is registered before loading, because the loaded event is what the test waits
    // for next.
    bridge.call_static(rewarded, "setRewardedVideoListener", {proxy});
    bridge.call_static(rewarded, "loadRewarded", {bridge.current_activity(), ""});
    ASSERT_TRUE(frames_until([&] { return proxy->heard.has("onRewardedVideoAdLoaded"); }));
    bridge.call_static(rewarded, "showRewarded", {bridge.current_activity()});
    backend->frame();
    ASSERT_TRUE(bridge.showing());
    tap_close(bridge.cards());
    EXPECT_TRUE(frames_until([&] { return proxy->heard.has("onVideoCloseWithOutRewarded"); }));
    // Checked after the close event has arrived; before that, a missing reward would prove little.
    EXPECT_FALSE(proxy->heard.has("onRewarded"));
}

TEST_F(SimulatedAds, UnknownCallsAreAnsweredWithNull) {
    auto& bridge = simulated->services();
    engine::JavaClass plugin = bridge.find_class("com.example.Unknown");
    // Looking up an unknown class does not fail; it is the call on it that gives null.
    EXPECT_TRUE(bridge.call_static(plugin, "start", {"x"}).is_null());
    EXPECT_TRUE(bridge.call(bridge.current_activity(), "noSuchMethod").is_null());
    // The same activity answers a method it knows, so the null above is not its answer to
    // everything.
    EXPECT_EQ(bridge.call(bridge.current_activity(), "getPackageName").as_string(), "com.tumbleroo.game");
}

}  // namespace
