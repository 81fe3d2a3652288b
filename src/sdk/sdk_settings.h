// Build settings of the services bridge: the services library's Java class names and which clients to use.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace SDK {

// Fully qualified names of the services library's Java classes and interfaces. They must match the
// library packaged with the app.
struct JavaClassNames {
    std::string SDKNewClassName = "com.tumbleroo.services.SDKNew";
    std::string AdsClassName = "com.tumbleroo.services.ads.Ads";
    std::string FirebaseTrackingClassName = "com.tumbleroo.services.tracking.FirebaseTracking";
    std::string AdsListenerClassName = "com.tumbleroo.services.ads.AdsListener";
    std::string SDKListenerClassName = "com.tumbleroo.services.SDKListener";
    std::string RewardedActivityClassName = "com.tumbleroo.services.ads.RewardedActivity";
    std::string RewardedListenerClassName = "com.tumbleroo.services.ads.RewardedListener";
};

// Which clients SDKClientFactory hands out.
enum class ClientKind {
    Android,  // the services library through the Java bridge
    Logging,  // the dummy clients, which only write log lines
};

// "android" or "logging"; nullopt for anything else.
std::optional<ClientKind> parse_client_kind(std::string_view text);
const char* to_string(ClientKind kind);

struct SdkSettings {
    JavaClassNames java_classes;
    ClientKind client_kind = ClientKind::Android;
};

// The process-wide settings. The app sets them at start-up, before the first control is created;
// clients read them when they are made.
SdkSettings& settings();

}  // namespace SDK
