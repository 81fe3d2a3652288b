// The argument of the interstitial ad events: which placement, and the error text of a failed load.
#pragma once

#include <string>

#include "sdk/event.h"

namespace SDK::Api {

struct AdListenerEventAgr : EventArgs {
    std::string adsType;  // always ""
    std::string param;    // the placement the services library reports for ("start_app", "game_over")
    std::string error;    // the library's text for a failed load, "" otherwise
};

}  // namespace SDK::Api
