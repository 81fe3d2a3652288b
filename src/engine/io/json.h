// JSON helpers over nlohmann: parsing that never throws, and records written with keys in declaration order.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

// Declares a record's fields, in order, inside the record's struct:
//
//     struct DataNV {
//         std::string nameCharacter;
//         int charIndex = 0;
//         ENGINE_JSON_RECORD(DataNV, nameCharacter, charIndex)
//     };
//
// Writing puts the keys in exactly this order (through nlohmann::ordered_json); the key is the field's name.
// Reading takes every key by its exact name; a key that is missing keeps the field's default value, a value of
// the wrong type fails the read. Fields may themselves be records or std::vectors of records.
// It is NLOHMANN_DEFINE_TYPE_INTRUSIVE_WITH_DEFAULT made generic over the JSON type: nlohmann 3.11.2's own
// macros only accept nlohmann::json and so cannot write an ordered_json.
#define ENGINE_JSON_RECORD(Type, ...)                                                                         \
    template <typename BasicJsonType,                                                                         \
              nlohmann::detail::enable_if_t<nlohmann::detail::is_basic_json<BasicJsonType>::value, int> = 0> \
    friend void to_json(BasicJsonType& nlohmann_json_j, const Type& nlohmann_json_t) {                       \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(NLOHMANN_JSON_TO, __VA_ARGS__))                              \
    }                                                                                                         \
    template <typename BasicJsonType,                                                                         \
              nlohmann::detail::enable_if_t<nlohmann::detail::is_basic_json<BasicJsonType>::value, int> = 0> \
    friend void from_json(const BasicJsonType& nlohmann_json_j, Type& nlohmann_json_t) {                     \
        const Type nlohmann_json_default_obj{};                                                               \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(NLOHMANN_JSON_FROM_WITH_DEFAULT, __VA_ARGS__))               \
    }

namespace engine::json {

// Arrays and objects open at once in any JSON we read. Our own files nest four deep; a tree this deep is still
// safe to write out, copy and compare (nlohmann does those by recursion).
inline constexpr int k_max_depth = 64;

// Text to a tree; std::nullopt and a one-line reason in *error when the text is not JSON, nests deeper than
// k_max_depth, or gives one key twice in an object (nlohmann alone would keep the last copy without a word).
std::optional<nlohmann::json> parse(std::string_view text, std::string* error = nullptr);

// A member of a top-level object that parse_members left out, and why ("nests deeper than 64 levels").
struct Refused {
    std::string key;
    std::string why;
};
// For a file that is one object of values independent of each other (the prefs file): as parse, except that a
// member whose value nests too deep or gives a key twice is left out and listed in `refused`, a member whose own
// key appears again keeps its first copy (the repeat is listed), and the other members are read. A text that is not an object is read as
// by parse.
std::optional<nlohmann::json> parse_members(std::string_view text, std::vector<Refused>& refused,
                                            std::string* error = nullptr);

// A key as shown in a log line: in quotes, control characters escaped, cut after 60 bytes.
std::string key_text(std::string_view key);

// Compact text of a tree, as j.dump() but never throwing: invalid UTF-8 in strings becomes U+FFFD.
std::string dump(const nlohmann::json& j);
std::string dump(const nlohmann::ordered_json& j);

// A record as one compact JSON object with its keys in declaration order.
template <typename Record>
std::string write_record(const Record& record) {
    nlohmann::ordered_json j = record;
    return dump(j);
}

// Fills `out` from text written by write_record. On failure returns false, leaves `out` as it was and puts a
// one-line reason in *error.
template <typename Record>
bool read_record(std::string_view text, Record& out, std::string* error = nullptr) {
    auto tree = parse(text, error);
    if (!tree) return false;
    try {
        Record record = tree->template get<Record>();
        out = std::move(record);
        return true;
    } catch (const nlohmann::json::exception& e) {
        if (error) *error = e.what();
        return false;
    }
}

}  // namespace engine::json
