// The process-wide holder of the services control, the cross-promotion list and the library's rewarded control.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sdk/api/rewared_ad_control.h"
#include "sdk/api/sdk_control.h"
#include "sdk/more_app_object.h"

// Main loop only (the splash hands the library's reports there before it fills these).
class ConstantSdk {
public:
    // Made by the splash once per app run; later users assume it is there.
    static inline std::shared_ptr<SDK::Api::SDKControl> sdkControl;
    // Built by the splash from the library's more-apps text; absent until then (and when there was no text).
    static inline std::optional<std::vector<MoreAppObject>> listMoreApp;
    // Made by RewardedScript on its first frame.
    static inline std::shared_ptr<SDK::Api::RewaredAdControl> rewardAds;
    // The video identifier RewaredAdControl passes; nothing changes it.
    static inline std::string IDRewarded;

    // Back to the state at process start (tests, and an app that starts again in the same process).
    static void reset() {
        rewardAds.reset();
        sdkControl.reset();
        listMoreApp.reset();
        IDRewarded.clear();
    }
};
