// The cross-promotion list from the services library's more-apps text.
#pragma once

#include <string_view>
#include <vector>

#include "sdk/more_app_object.h"

// One entry per element of the JSON array, in order: "icon", "name", "id", "package_name" and "url" read as
// text (a missing member, or one that is not text, reads ""). An empty or unparsable text, or one that is not
// an array, gives an empty list (with a warning line for the unparsable case); elements that are not objects
// are skipped.
std::vector<MoreAppObject> parse_more_apps(std::string_view text);
