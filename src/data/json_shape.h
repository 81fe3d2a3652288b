// Strict type check of stored JSON against the shape of a record, before the record is read from it.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace json_shape {

// True when every value in `actual` whose key is also in `expected` has the same JSON type there: objects
// recurse, every element of an array is checked against the first element of the expected array, and a
// number the record holds as an int must be a whole number within int range (reading would otherwise turn
// true into 1 or 2.7 into 2 without a word). Keys missing from `actual` and keys the record does not know are
// allowed. On a mismatch, *error names the place ("dataSong[2].star: expected number, found string").
bool matches(const nlohmann::json& expected, const nlohmann::json& actual, std::string* error = nullptr);

}  // namespace json_shape
