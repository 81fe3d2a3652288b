// The Java interface proxy through which the services library reports the end of its initialisation.
#pragma once

#include <memory>

#include "engine/platform/java_bridge.h"
#include "sdk/android/listener_link.h"
#include "sdk/common/i_sdk_listener.h"

namespace SDK::Android {

// Implements the Java interface named by Utils::SDKListenerClassName(). "onFinish" (int, string) is forwarded
// unchanged, on the calling thread; a Java null string reads as "".
class SDKListener final : public engine::JavaProxy {
public:
    explicit SDKListener(std::shared_ptr<ListenerLink<Common::ISDKListener>> listener);

    engine::JavaValue invoke(std::string_view method, const std::vector<engine::JavaValue>& args) override;

    std::shared_ptr<ListenerLink<Common::ISDKListener>> listener;
};

}  // namespace SDK::Android
