// The Java interface proxy through which the services library reports its rewarded videos.
#pragma once

#include <memory>

#include "engine/platform/java_bridge.h"
#include "sdk/android/listener_link.h"
#include "sdk/common/r_ad_listener.h"

namespace SDK::Android {

// Implements the Java interface named by Utils::RewardedListenerClassName(): "onRewarded",
// "onRewardedVideoAdLoaded", "onVideoCloseWithOutRewarded" (no arguments) and "onRewardedVideoAdFailedToLoad"
// (string), each forwarded unchanged on the calling thread.
class AdRewardedListener final : public engine::JavaProxy {
public:
    explicit AdRewardedListener(std::shared_ptr<ListenerLink<Common::RAdListener>> listener);

    engine::JavaValue invoke(std::string_view method, const std::vector<engine::JavaValue>& args) override;

    std::shared_ptr<ListenerLink<Common::RAdListener>> listener;
};

}  // namespace SDK::Android
