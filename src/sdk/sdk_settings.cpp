// Build settings of the services bridge and their settings file.
#include "sdk/sdk_settings.h"

#include <cctype>
#include <fstream>
#include <sstream>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/io/json.h"
#include "engine/platform/paths.h"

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

// Every value is far shorter; a longer one is refused before its form is looked at.
constexpr std::size_t k_max_value = 1024;

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
bool is_alnum(char c) { return is_digit(c) || is_lower(c) || is_upper(c); }
bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f'); }
bool is_upper_or_digit(char c) { return is_upper(c) || is_digit(c); }
bool is_key_char(char c) { return is_alnum(c) || c == '_' || c == '-'; }

// Takes `prefix` off the front of `rest`; false when it is not there.
bool take(std::string_view& rest, std::string_view prefix) {
    if (!rest.starts_with(prefix)) return false;
    rest.remove_prefix(prefix.size());
    return true;
}

// Takes exactly `count` characters of one class off the front of `rest`.
bool take_run(std::string_view& rest, std::size_t count, bool (*in_class)(char)) {
    if (rest.size() < count) return false;
    for (std::size_t i = 0; i < count; ++i)
        if (!in_class(rest[i])) return false;
    rest.remove_prefix(count);
    return true;
}

// Two or more parts joined by dots, each part passing `part`; false on an empty part.
template <class Part>
bool dotted(std::string_view text, Part part) {
    std::size_t parts = 0;
    for (std::size_t begin = 0;; ++parts) {
        const std::size_t dot = text.find('.', begin);
        const std::string_view p = text.substr(begin, dot == std::string_view::npos ? text.npos : dot - begin);
        if (p.empty() || !part(p, parts)) return false;
        if (dot == std::string_view::npos) break;
        begin = dot + 1;
    }
    return parts + 1 >= 2;
}

bool is_ad_unit(std::string_view v) {
    return take(v, "ca-app-pub-") && take_run(v, 16, is_digit) && take(v, "/") && take_run(v, 10, is_digit) &&
           v.empty();
}
bool is_analytics_id(std::string_view v) { return take_run(v, 20, is_upper_or_digit) && v.empty(); }
bool is_app_id(std::string_view v) {
    return take(v, "1:") && take_run(v, 12, is_digit) && take(v, ":android:") && take_run(v, 22, is_hex) && v.empty();
}
bool is_api_key(std::string_view v) { return take(v, "AIza") && take_run(v, 35, is_key_char) && v.empty(); }
bool is_game_id(std::string_view v) { return take_run(v, 7, is_digit) && v.empty(); }
bool is_web_address(std::string_view v) {
    if (!take(v, "http://") && !take(v, "https://")) return false;
    if (v.empty()) return false;
    for (char c : v)
        if (std::isspace(static_cast<unsigned char>(c))) return false;
    return true;
}
bool is_host(std::string_view v) {
    return dotted(v, [](std::string_view label, std::size_t) {
        if (label.size() > 63 || !is_alnum(label.front()) || !is_alnum(label.back())) return false;
        for (char c : label)
            if (!is_alnum(c) && c != '-') return false;
        return true;
    });
}
// The first part of a class name is a package and takes no '$'; nested classes after it may.
bool is_java_name(std::string_view v) {
    return dotted(v, [](std::string_view part, std::size_t index) {
        if (!is_upper(part.front()) && !is_lower(part.front()) && part.front() != '_') return false;
        for (char c : part)
            if (!is_alnum(c) && c != '_' && (c != '$' || index == 0)) return false;
        return true;
    });
}
bool is_package(std::string_view v) {
    return dotted(v, [](std::string_view part, std::size_t) {
        if (!is_lower(part.front())) return false;
        for (char c : part)
            if (!is_lower(c) && !is_digit(c) && c != '_') return false;
        return true;
    });
}

// One key of the file: where its value goes and the form it must have, said in words for the message.
struct Field {
    const char* key;
    std::string* target;
    bool (*valid)(std::string_view);
    const char* form;
};

std::string fault(const std::string& key, const std::string& what) {
    return fmt::format("services settings: \"{}\" {}", key, what);
}

std::optional<std::string> check_text(const nlohmann::json& value, const std::string& name,
                                      bool (*valid)(std::string_view), const char* form) {
    if (!value.is_string()) return fault(name, "must be a text");
    const std::string& text = value.get_ref<const std::string&>();
    if (text.size() > k_max_value) return fault(name, fmt::format("must be at most {} characters", k_max_value));
    if (!valid(text)) return fault(name, std::string("must be ") + form);
    return std::nullopt;
}

std::optional<std::string> read_string(const nlohmann::json& object, const std::string& key, const std::string& name,
                                       bool (*valid)(std::string_view), const char* form, std::string& out) {
    auto it = object.find(key);
    if (it == object.end()) return fault(name, "is missing");
    if (auto error = check_text(*it, name, valid, form)) return error;
    out = it->get<std::string>();
    return std::nullopt;
}

}  // namespace

std::optional<std::string> parse_settings(std::string_view text, SdkSettings& out) {
    std::vector<engine::json::Refused> refused;
    std::string why;
    const auto tree = engine::json::parse_members(text, refused, &why);
    if (!tree || !tree->is_object())
        return fmt::format("services settings: the file is not a JSON object{}", why.empty() ? "" : " (" + why + ")");
    if (!refused.empty()) return fault(refused.front().key, refused.front().why);
    const nlohmann::json& root = *tree;
    SdkSettings next = out;
    ServiceIds& ids = next.ids;
    const Field fields[] = {
        {"ad_unit_id", &ids.ad_unit_id, is_ad_unit, "an ad-unit identifier (ca-app-pub-, 16 digits, /, 10 digits)"},
        {"analytics_id", &ids.analytics_id, is_analytics_id, "20 upper-case letters and digits"},
        {"analytics_app_id", &ids.analytics_app_id, is_app_id, "1:<12 digits>:android:<22 hexadecimal digits>"},
        {"analytics_key", &ids.analytics_key, is_api_key, "an API key (AIza and 35 letters and digits)"},
        {"rewarded_game_id", &ids.rewarded_game_id, is_game_id, "7 decimal digits"},
        {"privacy_page", &ids.privacy_page, is_web_address, "a web address"},
        {"content_host", &ids.content_host, is_host, "a host name"},
        {"notification_plugin_class", &ids.notification_plugin_class, is_java_name, "a Java class name"},
    };
    for (const Field& f : fields)
        if (auto error = read_string(root, f.key, f.key, f.valid, f.form, *f.target)) return error;

    auto apps = root.find("fallback_apps");
    if (apps == root.end()) return fault("fallback_apps", "is missing");
    if (!apps->is_array() || apps->size() != ids.fallback_apps.size())
        return fault("fallback_apps", "must be a list of three app identifiers");
    for (std::size_t i = 0; i < ids.fallback_apps.size(); ++i) {
        const auto& entry = (*apps)[i];
        if (auto error = check_text(entry, fmt::format("fallback_apps[{}]", i), is_package,
                                    "an app identifier (com.example.app)"))
            return error;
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
        if (auto error = read_string(*classes, key, std::string("java_classes.") + key, is_java_name,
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
