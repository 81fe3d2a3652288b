// Build settings of the services bridge.
#include "sdk/sdk_settings.h"

namespace SDK {

std::optional<ClientKind> parse_client_kind(std::string_view text) {
    if (text == "android") return ClientKind::Android;
    if (text == "logging") return ClientKind::Logging;
    return std::nullopt;
}

const char* to_string(ClientKind kind) {
    switch (kind) {
        case ClientKind::Android: return "android";
        case ClientKind::Logging: return "logging";
    }
    return "android";
}

SdkSettings& settings() {
    static SdkSettings s;
    return s;
}

}  // namespace SDK
