// Strict type check of stored JSON against the shape of a record.
#include "data/json_shape.h"

#include <climits>
#include <cstdint>

namespace json_shape {
namespace {

// The unsigned test comes first because is_number_integer is also true for unsigned values:
// 18446744073709551615 read as a signed 64-bit number would become -1 and pass the range test.
bool fits_int(const nlohmann::json& value) {
    if (value.is_number_unsigned()) return value.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT_MAX);
    if (value.is_number_integer()) {
        auto v = value.get<std::int64_t>();
        return v >= INT_MIN && v <= INT_MAX;
    }
    return false;
}

// Always returns false, so a caller can report and give up in one statement. A fraction is printed
// with its value, as the type name alone would read "number" for 2.7 and 2 alike.
bool fail(std::string* error, const std::string& where, const std::string& expected, const nlohmann::json& actual) {
    if (error)
        *error = (where.empty() ? std::string("the record") : where) + ": expected " + expected + ", found " +
                 (actual.is_number_float() ? std::string("fraction ") + actual.dump() : actual.type_name());
    return false;
}

// Walks both trees together, led by the expected one, and stops at the first mismatch. The path
// grows on the way down, from "dataSong" to "dataSong[2]" to "dataSong[2].star".
bool check(const nlohmann::json& expected, const nlohmann::json& actual, const std::string& where,
           std::string* error) {
    if (expected.is_object()) {
        if (!actual.is_object()) return fail(error, where, "object", actual);
        for (const auto& [key, shape] : expected.items()) {
            auto it = actual.find(key);
            if (it == actual.end()) continue;
            if (!check(shape, *it, where.empty() ? key : where + "." + key, error)) return false;
        }
        return true;
    }
    if (expected.is_array()) {
        if (!actual.is_array()) return fail(error, where, "array", actual);
        // With no sample element there is nothing to compare with, so the contents pass unchecked;
        // record_shape in database.cpp puts one entry in each list for this reason.
        if (expected.empty()) return true;
        for (std::size_t i = 0; i < actual.size(); ++i)
            if (!check(expected.front(), actual[i], where + "[" + std::to_string(i) + "]", error)) return false;
        return true;
    }
    if (expected.is_number_integer()) {
        if (actual.is_number_integer() && fits_int(actual)) return true;
        // The type is right but the size is not, so the message shows the value rather than two
        // type names.
        if (actual.is_number_integer()) {
            if (error) *error = where + ": " + actual.dump() + " is out of range";
            return false;
        }
        return fail(error, where, "whole number", actual);
    }
    if (expected.type() != actual.type()) return fail(error, where, expected.type_name(), actual);
    return true;
}

}  // namespace

bool matches(const nlohmann::json& expected, const nlohmann::json& actual, std::string* error) {
    return check(expected, actual, "", error);
}

}  // namespace json_shape
