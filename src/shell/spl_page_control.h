// The splash: starts the services library, the rewarded-video network and the notifications, tries one
// "start_app" interstitial, then moves on to the menu; two 7-second watchdogs offer a start button instead.
#pragma once

#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "shell/main_loop_inbox.h"
#include "shell/notification_schedule.h"

namespace engine {
class SceneObject;
class Button;
}  // namespace engine

namespace SDK::Api {
class InterstitialAdControl;
struct SDKInitListenerEventArgs;
struct AdListenerEventAgr;
}  // namespace SDK::Api

// The library reports on its own thread: the subscribers only post to `inbox`, and the splash runs the
// handlers from its every-frame call, on the main loop. The menu scene is requested at most once, whichever of
// the watchdog's button, the ad's report or a late library report comes first.
class splPageControl : public engine::ComponentOf<splPageControl> {
public:
    std::shared_ptr<SDK::Api::InterstitialAdControl> interAdControl;
    engine::SceneObject* popupNetwork = nullptr;
    engine::Button* btnStartGame = nullptr;
    std::string GameTitle = "Tumbleroo";

    // The local time of day the notification schedule counts from (tests set it).
    LocalClock clock = system_local_ms_of_day;

    void on_create() override;
    void on_start() override;
    void on_update() override;
    void on_app_pause(bool paused) override;
    void on_app_quit() override;
    void remap(const engine::RefMap& map) override;

    void HandleOnFinish(const SDK::Api::SDKInitListenerEventArgs& args);
    void onAdLoaded(const SDK::Api::AdListenerEventAgr& arg);
    void onAdError(const SDK::Api::AdListenerEventAgr& arg);
    engine::Routine CheckNetWorkError1();
    engine::Routine CheckNetWorkError2();
    void TaskOnClickPopUp();
    void InitPush();

    // Whether the next scene has been requested.
    bool menu_requested() const { return m_menu_requested; }

private:
    engine::Routine watchdog();
    void load_next_scene();
    // The services library's start, once its bridge is there; then, from the first frame on, the rewarded
    // videos' network and the notifications.
    void start_services();
    void start_networks();

    std::shared_ptr<MainLoopInbox> m_inbox = MainLoopInbox::make();
    bool m_menu_requested = false;
    bool m_services_started = false;
    bool m_started = false;
};
