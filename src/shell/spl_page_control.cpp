// The splash and the start-up of the services.
#include "shell/spl_page_control.h"

#include <exception>

#include "common/scene_names.h"
#include "engine/core/handle.h"
#include "engine/core/ref_map.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/io/log.h"
#include "engine/platform/java_bridge.h"
#include "engine/platform/rewarded_ads.h"
#include "engine/ui/button.h"
#include "sdk/api/interstitial_ad_control.h"
#include "sdk/api/sdk_control.h"
#include "sdk/constant_sdk.h"
#include "sdk/sdk_settings.h"
#include "shell/more_apps.h"
#include "shell/my_notification.h"
#include "shell/pause_reporting.h"

using SDK::Api::AdListenerEventAgr;
using SDK::Api::InterstitialAdControl;
using SDK::Api::SDKControl;
using SDK::Api::SDKInitListenerEventArgs;

namespace {
// Carries the splash from its creation to the request for the menu scene. Creation starts a
// watchdog and waits for the Java bridge; the library's finish report, passed through the inbox,
// then replaces that watchdog with a second one around an interstitial request. The ad's report, a
// start that throws and the popup's button all end in load_next_scene(), which acts once. The
// rewarded network and the notifications need both the services' start and on_start(), in either
// order.
constexpr float k_watchdog_seconds = 7.0f;
}

void splPageControl::on_create() {
    if (popupNetwork) popupNetwork->set_active(false);
    start_routine(CheckNetWorkError1(), "CheckNetWorkError1");
    // The services library may still be starting: the splash shows meanwhile and the start waits for it.
    engine::Handle<splPageControl> self(this);
    // The bridge may become ready after the splash is gone, so the callback holds a Handle rather
    // than `this` and does nothing when it yields null.
    engine::when_java_bridge_ready([self] {
        if (splPageControl* splash = self.get()) splash->start_services();
    });
}

void splPageControl::start_services() {
    ConstantSdk::sdkControl = std::make_shared<SDKControl>();
    ConstantSdk::sdkControl->initializeFacbookAds();
    const SDK::ServiceIds& ids = SDK::settings().ids;
    ConstantSdk::sdkControl->setDefaultAdsAllParam("admob", ids.ad_unit_id, 1, 1, 0, 0, 0, 0);
    try {
        ConstantSdk::sdkControl->initSDK(ids.analytics_id, ids.analytics_app_id, ids.analytics_key);
        // Runs on the library's thread: only hand the report over.
        engine::Handle<splPageControl> self(this);
        ConstantSdk::sdkControl->onFinish.add(
            [inbox = m_inbox, self](SDKControl&, const SDKInitListenerEventArgs& args) {
                // Both captures are copies: `args` is a reference that need not outlive the
                // library's call, and the shared inbox stays valid for a late report even once the
                // splash is destroyed.
                inbox->post([self, args] {
                    if (splPageControl* splash = self.get()) splash->HandleOnFinish(args);
                });
            });
    } catch (const std::exception& e) {
        engine::log::error(std::string("Crash : ") + e.what());
        // After a throw the menu is requested at once, so the watchdog has nothing left to guard.
        // Control then continues below the catch, and the rewarded network and notifications still
        // get their start.
        stop_routine("CheckNetWorkError1");
        load_next_scene();
    }
    // Whichever of this and on_start() comes second makes the call. If the bridge is ready early,
    // m_started is still false here and on_start() starts the networks; otherwise it happens here.
    m_services_started = true;
    if (m_started) start_networks();
}

void splPageControl::on_start() {
    m_started = true;
    if (m_services_started) start_networks();
}

void splPageControl::start_networks() {
    engine::rewarded_ads().initialise(SDK::settings().ids.rewarded_game_id, false);
    InitPush();
}

void splPageControl::on_update() { m_inbox->drain(); }

void splPageControl::remap(const engine::RefMap& map) {
    map.remap(popupNetwork);
    map.remap(btnStartGame);
}

void splPageControl::HandleOnFinish(const SDKInitListenerEventArgs& args) {
    stop_routine("CheckNetWorkError1");
    engine::log::info("Finish init sdk " + std::to_string(args.paramInt) + "  " + args.paramString);
    interAdControl = std::make_shared<InterstitialAdControl>();
    interAdControl->setAdListener();
    engine::Handle<splPageControl> self(this);
    // Builds a subscriber from a member handler. The returned lambda outlives this function, so it
    // copies the inbox, the handle and the member pointer instead of referring to locals; the
    // handler itself runs from a later drain.
    auto hand_over = [inbox = m_inbox, self](void (splPageControl::*handler)(const AdListenerEventAgr&)) {
        return [inbox, self, handler](InterstitialAdControl&, const AdListenerEventAgr& arg) {
            inbox->post([self, handler, arg] {
                if (splPageControl* splash = self.get()) (splash->*handler)(arg);
            });
        };
    };
    // Both subscriptions come before loadAds(), so that even an immediate report finds its
    // handler.
    interAdControl->AdLoaded.add(hand_over(&splPageControl::onAdLoaded));
    interAdControl->AdError.add(hand_over(&splPageControl::onAdError));
    interAdControl->loadAds("start_app");
    // From here the wait is for the ad, and either ad handler stops this routine by its name.
    start_routine(CheckNetWorkError2(), "CheckNetWorkError2");
    engine::log::info("cccccccc");
    std::optional<std::string> text = ConstantSdk::sdkControl->getMoreApp();
    engine::log::info("dataMoreApp" + text.value_or(""));
    // Without a text the list keeps whatever it held before.
    if (!text) return;
    ConstantSdk::listMoreApp = parse_more_apps(*text);
}

void splPageControl::onAdLoaded(const AdListenerEventAgr&) {
    engine::log::info("dddddd");
    stop_routine("CheckNetWorkError2");
    // The ad control is a member of this splash, so the ad is shown before the scene change is
    // requested.
    interAdControl->showAds("start_app");
    load_next_scene();
}

void splPageControl::onAdError(const AdListenerEventAgr&) {
    engine::log::info("eeeeeeee");
    stop_routine("CheckNetWorkError2");
    load_next_scene();
}

// Two routines share one body but start under different names, so each can be stopped without
// touching the other.
engine::Routine splPageControl::CheckNetWorkError1() { return watchdog(); }
engine::Routine splPageControl::CheckNetWorkError2() { return watchdog(); }

engine::Routine splPageControl::watchdog() {
    co_await engine::wait_seconds(k_watchdog_seconds);
    if (popupNetwork) popupNetwork->set_active(true);
    // Both watchdogs can run out in one launch, for example when the library finishes after 10 s
    // and the ad then stays silent for 7 s. The button may then be subscribed twice, and
    // m_menu_requested turns the second call into a no-op.
    if (btnStartGame) btnStartGame->on_click.add(this, &splPageControl::TaskOnClickPopUp);
}

void splPageControl::TaskOnClickPopUp() { load_next_scene(); }

void splPageControl::load_next_scene() {
    if (m_menu_requested) return;
    m_menu_requested = true;
    world().load_scene(k_menu_build_index);
}

void splPageControl::InitPush() {
    // Notifications already on display are cleared first, so this happens even when the scheduled
    // ones cannot be cancelled and the method returns early.
    MyNotification::CancelAllDisplayNotification();
    // Notifications that could not be cancelled are still due: a fresh series would double them.
    if (!MyNotification::CancelAllScheduleNotification()) {
        engine::log::warning("Notifications: the earlier series is still scheduled; no new one this launch");
        return;
    }
    for (const PlannedPush& push : plan_notifications(clock()))
        MyNotification::SendPush(GameTitle, push.text, push.timeDelay, true, push.callBack);
}

void splPageControl::on_app_pause(bool paused) { report_app_pause(paused); }

void splPageControl::on_app_quit() { report_app_quit(); }
