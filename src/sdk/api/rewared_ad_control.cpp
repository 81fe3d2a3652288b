// The services library's own rewarded video.
#include "sdk/api/rewared_ad_control.h"

#include "sdk/constant_sdk.h"
#include "sdk/sdk_client_factory.h"

namespace SDK::Api {

// Sends rewarded-video requests to a client and turns the client's reports into events. The
// control hands itself to the factory as the listener, so it must stay at one address while the
// client exists. The events are already built when the client is made, and the client is dropped
// before they go.
RewaredAdControl::RewaredAdControl() { client = SDKClientFactory::GetRewardedAdClient(*this); }

// Done in the body, while the events and the overrides the client may call are still whole.
RewaredAdControl::~RewaredAdControl() { client.reset(); }

void RewaredAdControl::setRewardedVideoListener() { client->setRewardedVideoListener(); }
std::string RewaredAdControl::getRewardedAdsInfo() { return client->getRewardedAdsInfo(); }
void RewaredAdControl::loadRewarded() { client->loadRewarded(ConstantSdk::IDRewarded); }
void RewaredAdControl::loadAndShowRewarded() { client->loadAndShowRewarded(ConstantSdk::IDRewarded); }
void RewaredAdControl::showRewarded() { client->showRewarded(); }

void RewaredAdControl::onRewarded() { AdRewardedFinish.raise(*this, EventArgs::Empty); }

void RewaredAdControl::onRewardedVideoAdFailedToLoad(const std::string& paramString) {
    AdListenerEventAgr args;
    args.adsType = "";
    args.param = paramString;
    // A failed load brings one string, which travels in param, so a subscriber reads it there and
    // finds error empty.
    args.error = "";
    AdRewardedVideoAdFailedToLoad.raise(*this, args);
}

void RewaredAdControl::onRewardedVideoAdLoaded() { AdRewardedVideoAdLoaded.raise(*this, EventArgs::Empty); }

void RewaredAdControl::onVideoCloseWithOutRewarded() {
    AdRewardedVideoCloseWithoutRewarded.raise(*this, EventArgs::Empty);
}

}  // namespace SDK::Api
