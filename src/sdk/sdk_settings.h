// Build settings of the services bridge: identifiers, keys, addresses, the Java class names and which clients
// to use, read from one settings file under assets/.
#pragma once

#include <array>
#include <filesystem>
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

// The values the splash and the glue hand to the services library, the ad network and the opener. The
// defaults are the placeholders of assets/services.json.
struct ServiceIds {
    std::string ad_unit_id = "ca-app-pub-0000000000000000/0000000000";  // default interstitial
    std::string analytics_id = "TUMBLEROO00000000000";
    std::string analytics_app_id = "1:000000000000:android:0000000000000000000000";
    // A secret: never written to the log or shown in the log window.
    std::string analytics_key = "AIzaTumblerooPlaceholderKey000000000000";
    std::string rewarded_game_id = "0000000";
    std::string privacy_page = "https://tumbleroo.invalid/privacy";
    std::string content_host = "tumbleroo.invalid";
    // Opened by the cross-promotion buttons when the library gave no list.
    std::array<std::string, 3> fallback_apps{"com.tumbleroo.moreapp.one", "com.tumbleroo.moreapp.two",
                                             "com.tumbleroo.moreapp.three"};
    std::string notification_plugin_class = "com.tumbleroo.notifications.NotificationPlugin";
};

struct SdkSettings {
    JavaClassNames java_classes;
    ServiceIds ids;
    ClientKind client_kind = ClientKind::Android;
};

// The process-wide settings. The app sets them at start-up, before the first control is created;
// clients read them when they are made.
SdkSettings& settings();

// The settings file shipped with the game.
std::filesystem::path settings_file_path();

// Reads a settings file's text into `out`: every key must be there with a value of its form. Returns the
// first fault as one line naming the key ("services settings: \"analytics_key\" must be ..."), leaving `out`
// untouched; nullopt when all is well. Values never appear in the message.
std::optional<std::string> parse_settings(std::string_view text, SdkSettings& out);
// The same for a file; a file that cannot be read is a fault naming the file.
std::optional<std::string> load_settings(const std::filesystem::path& file, SdkSettings& out);

}  // namespace SDK
