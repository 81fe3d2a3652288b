// One cross-promoted app of the list the services library hands the splash.
#pragma once

#include <optional>
#include <string>

struct MoreAppObject {
    std::string icon;  // address of the app's icon picture
    std::optional<std::string> info;  // never filled
    std::string id;
    std::string name;
    std::string package_name;
    std::optional<std::string> status;  // never filled
    std::string url;  // the address a tap on the app opens
};
