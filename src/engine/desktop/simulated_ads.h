// The desktop's stand-in ad network: rewarded videos and interstitials shown as full-screen cards in the window.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/platform/java_bridge.h"
#include "engine/platform/rewarded_ads.h"

namespace engine {

class World;
class AdCards;
class CallbackThread;

// The rewarded-video client: a show plays a card with a countdown; it reports Finished when the countdown
// runs out and Skipped when the player closes it first. Results arrive on the main loop (pump()).
class SimulatedRewardedAds final : public RewardedAds {
public:
    // `world` must outlive this client; the cards are built in it on first use.
    SimulatedRewardedAds(World& world, bool ads_enabled, float video_seconds = 3.0f);
    ~SimulatedRewardedAds() override;

    void initialise(std::string_view game_id, bool test_mode) override;
    // Every placement is ready while ads are enabled and no video is playing.
    bool is_ready(std::string_view placement) const override;
    void show(std::string_view placement, RewardedCallback on_result) override;

    // Delivers finished results; the backend calls it at the start of each frame.
    void pump();
    bool showing() const;
    AdCards& cards() { return *m_cards; }

private:
    bool m_enabled;
    float m_seconds;
    std::unique_ptr<AdCards> m_cards;
    std::vector<std::function<void()>> m_results;
};

struct SimulatedServicesConfig {
    bool ads_enabled = true;
    // Wall-clock delays of the library's answers, as a network would take.
    float load_seconds = 0.4f;
    float init_seconds = 0.3f;
    float rewarded_seconds = 3.0f;
    // The services library's Java classes, as the game's build settings name them.
    std::string sdk_class = "com.tumbleroo.services.SDKNew";
    std::string ads_class = "com.tumbleroo.services.ads.Ads";
    std::string tracking_class = "com.tumbleroo.services.tracking.FirebaseTracking";
    std::string rewarded_class = "com.tumbleroo.services.ads.RewardedActivity";
    std::string package_name = "com.tumbleroo.game";
};

// The services library on a desktop, behind the Java bridge. It answers the static calls the game's
// clients make: "init"/"start" report "onFinish" through the listener proxy; "loadAds" reports "onLoaded"
// (or "onError" with ads disabled) a little later; "showAds" shows a dismissible card for a loaded placement
// and reports "onDismissed" when it closes; "setRewardedVideoListener" / "loadRewarded" / "showRewarded" do
// the same for its own rewarded video. Proxy callbacks run on the library's own thread, as on a phone; the
// owner hands them to the main loop. Unknown calls are logged and answered with null.
class SimulatedServices final : public JavaBridge {
public:
    // `world` must outlive the library; its cards are built there on first use.
    SimulatedServices(World& world, SimulatedServicesConfig config = {});
    ~SimulatedServices() override;

    JavaClass find_class(std::string_view name) override;
    JavaValue call_static(const JavaClass& cls, std::string_view method, std::vector<JavaValue> args = {}) override;
    JavaValue call(JavaObject target, std::string_view method, std::vector<JavaValue> args = {}) override;
    JavaObject current_activity() override;

    // Shows the cards asked for since the last frame; the backend calls it at the start of each frame.
    void pump();
    // Whether a card of this library is on screen.
    bool showing() const;
    // Whether the placement ("" is the default interstitial) has a loaded ad waiting to be shown.
    bool is_loaded(const std::string& placement) const;
    void set_ads_enabled(bool enabled);
    AdCards& cards() { return *m_cards; }

private:
    JavaValue ads_call(std::string_view method, const std::vector<JavaValue>& args);
    JavaValue sdk_call(std::string_view method, const std::vector<JavaValue>& args);
    JavaValue rewarded_call(std::string_view method, const std::vector<JavaValue>& args);
    void load_interstitial(const std::string& placement, bool show_when_loaded);
    void show_interstitial(const std::string& placement);
    void load_rewarded(bool show_when_loaded);
    void show_rewarded();
    void on_main_loop(std::function<void()> fn);
    // Calls the proxy's method on the library's thread after `seconds`.
    void report(std::shared_ptr<JavaProxy> proxy, std::string method, std::vector<JavaValue> args, float seconds);

    SimulatedServicesConfig m_config;
    std::unique_ptr<AdCards> m_cards;
    std::unique_ptr<CallbackThread> m_thread;

    mutable std::mutex m_mutex;  // what the library's thread and the game's calls share
    std::map<std::string, std::uint64_t> m_classes;
    std::map<std::uint64_t, std::string> m_class_names;
    std::shared_ptr<JavaProxy> m_ad_listener;
    std::shared_ptr<JavaProxy> m_rewarded_listener;
    std::map<std::string, bool> m_loaded;  // placement -> an ad is waiting
    bool m_rewarded_loaded = false;
    std::vector<std::function<void()>> m_main_loop;
};

}  // namespace engine
