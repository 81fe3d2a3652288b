// The services library's own rewarded video: load, show, and hear whether it loaded, failed, finished or closed.
#pragma once

#include <memory>

#include "sdk/api/ad_listener_event_agr.h"
#include "sdk/common/r_ad_listener.h"
#include "sdk/common/rewarded_ad_client.h"
#include "sdk/event.h"

namespace SDK::Api {

// Events are raised on whatever thread the library reports on. The video identifier of the loads is
// ConstantSdk::IDRewarded.
class RewaredAdControl final : public Common::RAdListener {
public:
    RewaredAdControl();
    ~RewaredAdControl() override;
    RewaredAdControl(const RewaredAdControl&) = delete;
    RewaredAdControl& operator=(const RewaredAdControl&) = delete;

    void setRewardedVideoListener();
    std::string getRewardedAdsInfo();
    void loadRewarded();
    void loadAndShowRewarded();
    void showRewarded();

    void onRewarded() override;
    void onRewardedVideoAdFailedToLoad(const std::string& paramString) override;
    void onRewardedVideoAdLoaded() override;
    void onVideoCloseWithOutRewarded() override;

    Event<RewaredAdControl, AdListenerEventAgr> AdRewardedVideoAdFailedToLoad;
    Event<RewaredAdControl, EventArgs> AdRewardedFinish;
    Event<RewaredAdControl, EventArgs> AdRewardedVideoAdLoaded;
    Event<RewaredAdControl, EventArgs> AdRewardedVideoCloseWithoutRewarded;
    std::unique_ptr<Common::RewardedAdClient> client;
};

}  // namespace SDK::Api
