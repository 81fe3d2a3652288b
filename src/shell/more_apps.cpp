// The cross-promotion list from the services library's more-apps text.
#include "shell/more_apps.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/io/json.h"
#include "engine/io/log.h"

namespace {

// Turns the list text into records, reading each member through member_text(), which checks
// presence and type first, so a odd member becomes "" instead of an exception.
std::string member_text(const nlohmann::json& element, const char* key) {
    auto it = element.find(key);
    return it != element.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

std::vector<MoreAppObject> parse_more_apps(std::string_view text) {
    std::vector<MoreAppObject> list;
    // An empty text means no list and returns without the warning below.
    if (text.empty()) return list;
    std::string why;
    const auto root = engine::json::parse(text, &why);
    if (!root || !root->is_array()) {
        engine::log::warning(fmt::format("More apps: the list from the services library is not a JSON array{}",
                                         why.empty() ? "" : " (" + why + ")"));
        return list;
    }
    for (const auto& element : *root) {
        if (!element.is_object()) continue;
        MoreAppObject app;
        app.icon = member_text(element, "icon");
        app.name = member_text(element, "name");
        app.id = member_text(element, "id");
        app.package_name = member_text(element, "package_name");
        app.url = member_text(element, "url");
        // Objects are kept even with nothing readable in them: [{"id":"a"}, 5, {}] gives two
        // entries, the second with every field "".
        list.push_back(std::move(app));
    }
    return list;
}
