// The Java class names of the services library, taken from the build settings.
#include "sdk/android/utils.h"

#include "sdk/sdk_settings.h"

namespace SDK::Android {

// Hands out Java class names straight from settings().java_classes. Nothing is cached or checked
// here: each call asks settings() again, and a name that matches no class shows up only where it
// is used, as in open_class. The results are references, so a caller that needs a lasting text
// copies it.
const std::string& Utils::SDKNewClassName() { return settings().java_classes.SDKNewClassName; }
const std::string& Utils::AdsClassName() { return settings().java_classes.AdsClassName; }
const std::string& Utils::FirebaseTrackingClassName() { return settings().java_classes.FirebaseTrackingClassName; }
const std::string& Utils::AdsListenerClassName() { return settings().java_classes.AdsListenerClassName; }
const std::string& Utils::SDKListenerClassName() { return settings().java_classes.SDKListenerClassName; }
const std::string& Utils::RewardedActivityClassName() { return settings().java_classes.RewardedActivityClassName; }
const std::string& Utils::RewardedListenerClassName() { return settings().java_classes.RewardedListenerClassName; }

}  // namespace SDK::Android
