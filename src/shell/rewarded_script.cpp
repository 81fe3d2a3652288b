// A status panel for the services library's own rewarded video.
#include "shell/rewarded_script.h"

#include "engine/core/handle.h"
#include "engine/core/ref_map.h"
#include "engine/io/log.h"
#include "engine/ui/text.h"
#include "sdk/api/rewared_ad_control.h"
#include "sdk/constant_sdk.h"

using SDK::Api::AdListenerEventAgr;
using SDK::Api::RewaredAdControl;

// Creates the shared rewarded-video control in ConstantSdk::rewardAds, subscribes to its events
// and shows each outcome as a line of text. Subscribers do not touch the panel: they post work to
// the inbox, and on_update() drains it, so the handlers run on the main loop. The load and show
// methods use the shared control and do nothing until on_start() has made it.
void RewardedScript::on_start() {
    show("AAAAAAAAA");
    engine::log::info("Khoi tao va set event rewared");
    ConstantSdk::rewardAds = std::make_shared<RewaredAdControl>();
    RewaredAdControl& ads = *ConstantSdk::rewardAds;
    ads.setRewardedVideoListener();
    // The posted work looks the panel up through this handle when it runs, so work that outlives
    // the panel is skipped.
    engine::Handle<RewardedScript> self(this);
    auto inbox = m_inbox;
    ads.AdRewardedVideoAdFailedToLoad.add([inbox, self](RewaredAdControl&, const AdListenerEventAgr& args) {
        // args is captured by value, since the work runs after the subscriber has returned and its
        // reference may no longer be valid.
        inbox->post([self, args] {
            if (RewardedScript* panel = self.get()) panel->HandleVideoFailToLoad(args);
        });
    });
    // Builds a subscriber from a pointer to a handler, for the three events whose arguments are
    // not used.
    auto plain = [inbox, self](void (RewardedScript::*handler)()) {
        return [inbox, self, handler](RewaredAdControl&, const SDK::EventArgs&) {
            inbox->post([self, handler] {
                if (RewardedScript* panel = self.get()) (panel->*handler)();
            });
        };
    };
    ads.AdRewardedFinish.add(plain(&RewardedScript::HandleVideoFinish));
    ads.AdRewardedVideoAdLoaded.add(plain(&RewardedScript::HandleVideoAdLoaded));
    ads.AdRewardedVideoCloseWithoutRewarded.add(plain(&RewardedScript::HandleVideoAdsCloseBeforeRewarded));
}

// Without this drain posted events would pile up and no status line would change.
void RewardedScript::on_update() { m_inbox->drain(); }

void RewardedScript::remap(const engine::RefMap& map) { map.remap(txtCheckCompleted); }

void RewardedScript::LoadRewarded() {
    if (ConstantSdk::rewardAds) ConstantSdk::rewardAds->loadRewarded();
}

void RewardedScript::ShowRewarded() {
    if (ConstantSdk::rewardAds) ConstantSdk::rewardAds->showRewarded();
}

void RewardedScript::LoadAndShowRewarded() {
    if (ConstantSdk::rewardAds) ConstantSdk::rewardAds->loadAndShowRewarded();
}

void RewardedScript::HandleVideoFailToLoad(const AdListenerEventAgr&) {
    // The qualified name of the event-argument record, as the status line has always shown it.
    show("Load Admob video failSDK.Api.AdListenerEventAgr");
    engine::log::info("Load Admob video fail");
}

void RewardedScript::HandleVideoFinish() {
    show("XEM xong Video Ads ");
    engine::log::info("Xem xong video - Show phần thưởng");
}

void RewardedScript::HandleVideoAdLoaded() {
    show("Load Admob video completed");
    engine::log::info("Load Admob video completed");
}

void RewardedScript::HandleVideoAdsCloseBeforeRewarded() { show("Closed Video ads."); }

// The label is optional; without it the handlers that log still do so.
void RewardedScript::show(const char* text) {
    if (txtCheckCompleted) txtCheckCompleted->set_text(text);
}
