// The Java interface proxy for the end of the services library's initialisation.
#include "sdk/android/sdk_listener.h"

#include <fmt/format.h>

#include "engine/io/log.h"
#include "sdk/android/utils.h"

namespace SDK::Android {

// Receives calls from Java, checks their shape and passes a matching one through the shared
// ListenerLink. The link's lock is held while the listener runs.
SDKListener::SDKListener(std::shared_ptr<ListenerLink<Common::ISDKListener>> listener)
    : engine::JavaProxy(Utils::SDKListenerClassName()), listener(std::move(listener)) {}

engine::JavaValue SDKListener::invoke(std::string_view method, const std::vector<engine::JavaValue>& args) {
    // The size test comes first, so args[0] and args[1] are read only when both exist. One
    // argument, or a string in first place, ends in the warning below.
    const bool shaped = args.size() == 2 && args[0].get_if<std::int32_t>() &&
                        (args[1].is_null() || args[1].get_if<std::string>());
    if (method == "onFinish" && shaped) {
        const int value = args[0].as_int();
        const std::string text = args[1].as_string();
        // The result of forward is dropped: once the link is cut, a well-formed onFinish ends here
        // without a log line.
        listener->forward([&](Common::ISDKListener& l) { l.onFinish(value, text); });
    } else {
        engine::log::warning(fmt::format("SDKListener: ignored call {}({})", method, engine::describe_args(args)));
    }
    return {};
}

}  // namespace SDK::Android
