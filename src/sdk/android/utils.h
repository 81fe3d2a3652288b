// The Java class names of the services library, as set in the build settings.
#pragma once

#include <string>

namespace SDK::Android {

// Read at the moment of use, so the app's settings at start-up decide them.
struct Utils {
    static const std::string& SDKNewClassName();
    static const std::string& AdsClassName();
    static const std::string& FirebaseTrackingClassName();
    static const std::string& AdsListenerClassName();
    static const std::string& SDKListenerClassName();
    static const std::string& RewardedActivityClassName();
    static const std::string& RewardedListenerClassName();
};

}  // namespace SDK::Android
