// Build settings of the services bridge and their settings file.
#include "sdk/sdk_settings.h"

#include <fstream>
#include <regex>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/render/sprite.h"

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

std::filesystem::path settings_file_path() { return std::filesystem::path(engine::assets_root()) / "services.json"; }

namespace {

// One key of the file: where its value goes and the form it must have, said in words for the message.
struct Field {
    const char* key;
    std::string* target;
    const char* pattern;
    const char* form;
};

const char* k_java_name = R"([A-Za-z_][A-Za-z0-9_]*(\.[A-Za-z_][A-Za-z0-9_$]*)+)";
const char* k_package = R"([a-z][a-z0-9_]*(\.[a-z][a-z0-9_]*)+)";
const char* k_host = R"([A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)+)";

std::string fault(const std::string& key, const std::string& what) {
    return fmt::format("services settings: \"{}\" {}", key, what);
}

std::optional<std::string> read_string(const nlohmann::json& object, const std::string& key, const std::string& name,
                                       const char* pattern, const char* form, std::string& out) {
    auto it = object.find(key);
    if (it == object.end()) return fault(name, "is missing");
    if (!it->is_string()) return fault(name, "must be a text");
    const std::string value = it->get<std::string>();
    if (!std::regex_match(value, std::regex(pattern))) return fault(name, std::string("must be ") + form);
    out = value;
    return std::nullopt;
}

}  // namespace

std::optional<std::string> parse_settings(std::string_view text, SdkSettings& out) {
    nlohmann::json root = nlohmann::json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) return std::string("services settings: the file is not a JSON object");
    SdkSettings next = out;
    ServiceIds& ids = next.ids;
    const Field fields[] = {
        {"ad_unit_id", &ids.ad_unit_id, R"(ca-app-pub-[0-9]{16}/[0-9]{10})",
         "an ad-unit identifier (ca-app-pub-, 16 digits, /, 10 digits)"},
        {"analytics_id", &ids.analytics_id, R"([A-Z0-9]{20})", "20 upper-case letters and digits"},
        {"analytics_app_id", &ids.analytics_app_id, R"(1:[0-9]{12}:android:[0-9a-f]{22})",
         "1:<12 digits>:android:<22 hexadecimal digits>"},
        {"analytics_key", &ids.analytics_key, R"(AIza[A-Za-z0-9_-]{35})", "an API key (AIza and 35 letters and digits)"},
        {"rewarded_game_id", &ids.rewarded_game_id, R"([0-9]{7})", "7 decimal digits"},
        {"privacy_page", &ids.privacy_page, R"(https?://[^\s]+)", "a web address"},
        {"content_host", &ids.content_host, k_host, "a host name"},
        {"notification_plugin_class", &ids.notification_plugin_class, k_java_name, "a Java class name"},
    };
    for (const Field& f : fields)
        if (auto error = read_string(root, f.key, f.key, f.pattern, f.form, *f.target)) return error;

    auto apps = root.find("fallback_apps");
    if (apps == root.end()) return fault("fallback_apps", "is missing");
    if (!apps->is_array() || apps->size() != ids.fallback_apps.size())
        return fault("fallback_apps", "must be a list of three app identifiers");
    for (std::size_t i = 0; i < ids.fallback_apps.size(); ++i) {
        const auto& entry = (*apps)[i];
        if (!entry.is_string() || !std::regex_match(entry.get<std::string>(), std::regex(k_package)))
            return fault(fmt::format("fallback_apps[{}]", i), "must be an app identifier (com.example.app)");
        ids.fallback_apps[i] = entry.get<std::string>();
    }

    auto classes = root.find("java_classes");
    if (classes == root.end()) return fault("java_classes", "is missing");
    if (!classes->is_object()) return fault("java_classes", "must be an object of class names");
    JavaClassNames& names = next.java_classes;
    const std::pair<const char*, std::string*> class_fields[] = {
        {"SDKNewClassName", &names.SDKNewClassName},
        {"AdsClassName", &names.AdsClassName},
        {"FirebaseTrackingClassName", &names.FirebaseTrackingClassName},
        {"AdsListenerClassName", &names.AdsListenerClassName},
        {"SDKListenerClassName", &names.SDKListenerClassName},
        {"RewardedActivityClassName", &names.RewardedActivityClassName},
        {"RewardedListenerClassName", &names.RewardedListenerClassName},
    };
    for (const auto& [key, target] : class_fields)
        if (auto error = read_string(*classes, key, std::string("java_classes.") + key, k_java_name,
                                     "a Java class name", *target))
            return error;
    out = std::move(next);
    return std::nullopt;
}

std::optional<std::string> load_settings(const std::filesystem::path& file, SdkSettings& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return fmt::format("services settings: cannot read {}", file.string());
    std::ostringstream text;
    text << in.rdbuf();
    return parse_settings(text.str(), out);
}

}  // namespace SDK
