// The Java interface proxy through which the services library reports interstitial outcomes.
#pragma once

#include <memory>

#include "engine/platform/java_bridge.h"
#include "sdk/android/listener_link.h"
#include "sdk/common/i_ad_listener.h"

namespace SDK::Android {

// Implements the Java interface named by Utils::AdsListenerClassName(). "onLoaded" (param), "onError"
// (param, error) and "onDismissed" (param) are forwarded unchanged, on the calling thread.
class AdListener final : public engine::JavaProxy {
public:
    explicit AdListener(std::shared_ptr<ListenerLink<Common::IAdListener>> listener);

    engine::JavaValue invoke(std::string_view method, const std::vector<engine::JavaValue>& args) override;

    std::shared_ptr<ListenerLink<Common::IAdListener>> listener;
};

}  // namespace SDK::Android
