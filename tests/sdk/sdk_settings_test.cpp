// The services settings file: the shipped one reads, a faulty one names its key and never shows a value.
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "sdk/sdk_settings.h"

namespace {

// These tests hand settings text to the parser and check both the values it stores and the fault
// it returns, where an empty optional means success. The reading helper supplies the shipped text,
// and most faulty cases change one spot in it, so the rest of the file stays as shipped. The
// faulty cases parse into a fresh settings object carrying a marker privacy page, which must
// survive the failed parse. If the shipped file could not be read, the helper would return empty
// text and the JSON parsing in the tests would throw.
std::string shipped_text() {
    std::ifstream in(SDK::settings_file_path());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ServicesSettings, TheShippedFileHasEveryValueInItsForm) {
    SDK::SdkSettings s;
    // Emptied first so that the length of 39 checked below has to come from the file and not from
    // a value already in the object.
    s.ids.analytics_key.clear();
    ASSERT_EQ(SDK::load_settings(SDK::settings_file_path(), s), std::nullopt);
    // For the identifiers just the lengths are compared, so a failure prints two numbers instead
    // of the identifier.
    EXPECT_EQ(s.ids.ad_unit_id.size(), 38u);
    EXPECT_EQ(s.ids.analytics_id.size(), 20u);
    EXPECT_EQ(s.ids.analytics_app_id.size(), 45u);
    EXPECT_EQ(s.ids.analytics_key.size(), 39u);
    EXPECT_EQ(s.ids.rewarded_game_id.size(), 7u);
    EXPECT_EQ(s.java_classes.AdsClassName, SDK::JavaClassNames{}.AdsClassName);
}

TEST(ServicesSettings, AFaultNamesTheKeyLeavesTheSettingsAloneAndNeverShowsTheValue) {
    struct Case {
        const char* name;
        // The edit is made on the parsed tree, so the text dumped afterwards is still valid JSON
        // and the fault has to come from the checks on keys and forms, not from the syntax.
        std::function<void(nlohmann::json&)> spoil;
        const char* key;
    };
    // The expected fragments also fix how a key is written: a list entry carries its index, as in
    // fallback_apps[1], and a nested key follows its parent after a dot. The ad unit case is one
    // character short of the 38 that the shipped value has.
    const Case cases[] = {
        {"missing key", [](auto& j) { j.erase("analytics_key"); }, "\"analytics_key\" is missing"},
        {"key of the wrong form", [](auto& j) { j["analytics_key"] = "AIza-too-short"; }, "\"analytics_key\" must be"},
        {"number for text", [](auto& j) { j["rewarded_game_id"] = 1234567; }, "\"rewarded_game_id\" must be a text"},
        {"ad unit of 37 characters", [](auto& j) { j["ad_unit_id"] = "ca-app-pub-000000000000000/0000000000"; },
         "\"ad_unit_id\" must be"},
        {"privacy page not a web address", [](auto& j) { j["privacy_page"] = "javascript:alert(1)"; },
         "\"privacy_page\" must be"},
        {"two fallback apps", [](auto& j) { j["fallback_apps"] = {"com.a.b", "com.c.d"}; }, "\"fallback_apps\" must be"},
        {"bad fallback app", [](auto& j) { j["fallback_apps"][1] = "not an id"; }, "\"fallback_apps[1]\" must be"},
        {"class name with a blank", [](auto& j) { j["java_classes"]["AdsClassName"] = "com.x Ads"; },
         "\"java_classes.AdsClassName\" must be"},
        {"no class names", [](auto& j) { j.erase("java_classes"); }, "\"java_classes\" is missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Parsed anew for each case, so damage done by one case does not reach the next.
        nlohmann::json j = nlohmann::json::parse(shipped_text());
        c.spoil(j);
        SDK::SdkSettings s;
        s.ids.privacy_page = "https://kept.invalid/";
        const auto fault = SDK::parse_settings(j.dump(), s);
        ASSERT_TRUE(fault.has_value());
        EXPECT_NE(fault->find(c.key), std::string::npos) << *fault;
        EXPECT_EQ(s.ids.privacy_page, "https://kept.invalid/") << "nothing is taken from a faulty file";
        // All four bad values are looked for in each fault, whichever case produced it.
        for (const char* value : {"AIza-too-short", "javascript:alert(1)", "not an id", "com.x Ads"})
            EXPECT_EQ(fault->find(value), std::string::npos) << *fault;
    }
}

TEST(ServicesSettings, ALongDeepOrRepeatedValueIsOneFaultNamingTheKey) {
    const std::string shipped = shipped_text();
    // Duplicates and deep nesting are spliced in as text, because a parsed JSON object keeps one
    // value per key and could not carry a repeat.
    const std::string after_brace = shipped.substr(shipped.find('{') + 1);
    auto with_first = [&](const std::string& member) { return "{" + member + "," + after_brace; };
    auto with_value = [&](const char* key, const std::string& value) {
        nlohmann::json j = nlohmann::json::parse(shipped);
        j[key] = value;
        return j.dump();
    };
    struct Case {
        const char* name;
        std::string text;
        const char* fault;
    };
    // A host label may have at most 63 characters, so 64 is the first length that fails. In the
    // last case the added java_classes also repeats the shipped key, but its inner repeat comes
    // earlier in the text and is the one expected.
    const Case cases[] = {
        {"a privacy page of 30 000 characters", with_value("privacy_page", "https://" + std::string(30000, 'a')),
         "\"privacy_page\" must be at most"},
        {"a host of 100 000 characters", with_value("content_host", std::string(100000, 'a') + ".b"),
         "\"content_host\" must be at most"},
        {"a plugin class of 100 000 characters", with_value("notification_plugin_class", "a." + std::string(100000, 'b')),
         "\"notification_plugin_class\" must be at most"},
        {"a host label of 64 characters", with_value("content_host", std::string(64, 'a') + ".b"),
         "\"content_host\" must be a host name"},
        {"an extra key 50 000 levels deep",
         with_first(R"("extra":)" + std::string(50000, '[') + std::string(50000, ']')),
         "\"extra\" nests deeper than 64 levels"},
        {"the ad unit twice", with_first(R"("ad_unit_id":"ca-app-pub-1111111111111111/1111111111")"),
         "\"ad_unit_id\" appears twice"},
        {"a class name twice", with_first(R"("java_classes":{"AdsClassName":"a.B","AdsClassName":"c.D"})"),
         "\"java_classes\" holds the key \"AdsClassName\" twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SDK::SdkSettings s;
        s.ids.privacy_page = "https://kept.invalid/";
        const auto fault = SDK::parse_settings(c.text, s);
        ASSERT_TRUE(fault.has_value());
        EXPECT_NE(fault->find(c.fault), std::string::npos) << *fault;
        // Even for a value of 100 000 characters the fault stays below 200, so it cannot be
        // quoting the value.
        EXPECT_LT(fault->size(), 200u) << *fault;
        EXPECT_EQ(s.ids.privacy_page, "https://kept.invalid/");
    }
}

TEST(ServicesSettings, TextThatIsNotAJsonObjectOrAMissingFileIsAFault) {
    SDK::SdkSettings s;
    // Three ways to fail before any key is looked at: no text, valid JSON that is an array, and an
    // object that breaks off.
    for (const char* text : {"", "[1,2]", "{\"ad_unit_id\": "}) {
        SCOPED_TRACE(text);
        EXPECT_TRUE(SDK::parse_settings(text, s).has_value());
    }
    // With no file there is no key to blame, so the fault has to carry the path.
    const auto fault = SDK::load_settings("/nonexistent/services.json", s);
    ASSERT_TRUE(fault.has_value());
    EXPECT_NE(fault->find("/nonexistent/services.json"), std::string::npos);
}

}  // namespace
