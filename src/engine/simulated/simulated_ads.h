// The stand-in ad network and services library of desktop and headless runs: rewarded videos, interstitials
// and the exit ad shown as full-screen cards, the more-apps list, the rating text and the notification plugin.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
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
    // False: every interstitial load fails, the exit ad never loads.
    bool ads_enabled = true;
    // False: "init" and "start" never report "onFinish", as without a network.
    bool answers_init = true;
    // False: interstitial loads never report back, neither loaded nor failed.
    bool answers_loads = true;
    // Wall-clock delays of the library's answers, as a network would take. Zero in the headless run, whose
    // frames wait for the library's thread (settle()) so that every run is the same.
    float load_seconds = 0.4f;
    float init_seconds = 0.3f;
    float rewarded_seconds = 3.0f;
    // The services library's Java classes and the notification plugin's, as the game's build settings name them.
    std::string sdk_class = "com.tumbleroo.services.SDKNew";
    std::string ads_class = "com.tumbleroo.services.ads.Ads";
    std::string tracking_class = "com.tumbleroo.services.tracking.FirebaseTracking";
    std::string rewarded_class = "com.tumbleroo.services.ads.RewardedActivity";
    std::string plugin_class = "com.tumbleroo.notifications.NotificationPlugin";
    std::string package_name = "com.tumbleroo.game";
    // The answer of "getMoreApp"; nullopt answers Java null. Empty text: default_more_apps().
    std::optional<std::string> more_apps = std::string();
    // The answer of "getRatingDialog".
    std::string rating_text = "Enjoying Tumbleroo? Give it five stars!";
    // Where the notification plugin writes the schedule it was given; empty: nowhere.
    std::filesystem::path schedule_file;
};

// Three cross-promoted apps whose icons are pictures under `assets_root`/pictures/moreapps, as file addresses.
std::string default_more_apps(const std::string& assets_root);

// One notification the plugin was asked to schedule.
struct SimulatedNotification {
    std::int32_t id = 0;
    std::string title;
    std::string text;
    std::int32_t delay_seconds = 0;
    bool special = false;
    std::string call_back;
    std::string due;  // local time the delay ends, "YYYY-MM-DD HH:MM:SS", from the wall clock of the call
};

// The services library and the notification plugin on a desktop or in a headless run, behind the Java bridge.
// It answers the static calls the game's clients make:
//   main class: "init" / "start" report "onFinish" (1, "ready") through the listener proxy, from the library's
//     thread, never before the next frame (the game subscribes after the call returns); after it the exit ad
//     loads. "initializeF", "onPause", "onResume" are accepted.
//   ads class: "setAdListener" keeps the proxy; "loadAds" reports "onLoaded" (or "onError" with ads off) a little
//     later; "showAds" shows a dismissible card for a loaded placement and reports "onDismissed" when it closes;
//     "isExitAdLoaded" / "showExitAds" / "loadExitAds" for the exit ad (one show per load); "getMoreApp" and
//     "getRatingDialog" answer the configured texts.
//   rewarded class: "setRewardedVideoListener" / "loadRewarded" / "showRewarded" / "loadAndShowRewarded".
//   plugin class: "start" / "startSpecial" keep a notification, "CancelScheduledNotification" drops one,
//     "clearAllNotification" clears the shown ones; the schedule is written to schedule_file after each change.
// The activity answers "getPackageName", "getIntent" and "getApplicationContext"; its intent has no extras.
// Cards are built and shown on the main loop (pump()); unknown calls are logged and answered with null.
class SimulatedServices final : public JavaBridge {
public:
    // `world` must outlive the library; its cards are built there on first use.
    SimulatedServices(World& world, SimulatedServicesConfig config = {});
    ~SimulatedServices() override;

    JavaClass find_class(std::string_view name) override;
    JavaValue call_static(const JavaClass& cls, std::string_view method, std::vector<JavaValue> args = {}) override;
    JavaValue call(JavaObject target, std::string_view method, std::vector<JavaValue> args = {}) override;
    JavaObject current_activity() override;

    // Main-loop work asked for since the last frame (cards, reports that must wait for the caller to
    // return); the backend calls it at the start of each frame.
    void pump();
    // Blocks until the library's thread has nothing waiting or running: with zero delays, everything the
    // library was asked before has been answered. The headless frame calls it after pump().
    void settle();
    // Whether a card of this library is on screen.
    bool showing() const;
    // Whether the placement ("" is the default interstitial) has a loaded ad waiting to be shown.
    bool is_loaded(const std::string& placement) const;
    bool exit_ad_loaded() const;
    void set_ads_enabled(bool enabled);
    // The notifications scheduled and not cancelled, in scheduling order.
    std::vector<SimulatedNotification> schedule() const;
    AdCards& cards() { return *m_cards; }

private:
    JavaValue ads_call(std::string_view method, const std::vector<JavaValue>& args);
    JavaValue sdk_call(std::string_view method, const std::vector<JavaValue>& args);
    JavaValue rewarded_call(std::string_view method, const std::vector<JavaValue>& args);
    JavaValue plugin_call(std::string_view method, const std::vector<JavaValue>& args);
    void load_interstitial(const std::string& placement, bool show_when_loaded);
    void show_interstitial(const std::string& placement);
    void load_exit_ad(float seconds);
    void show_exit_ad();
    void load_rewarded(bool show_when_loaded);
    void show_rewarded();
    void write_schedule() const;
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
    bool m_exit_loaded = false;
    std::vector<SimulatedNotification> m_schedule;
    std::vector<std::function<void()>> m_main_loop;
    std::atomic<bool> m_main_loop_any{false};  // m_main_loop is not empty; set under m_mutex
};

}  // namespace engine
