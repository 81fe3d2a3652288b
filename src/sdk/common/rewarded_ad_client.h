// The services library's rewarded-video client behind RewaredAdControl: Android-backed or logging-only.
#pragma once

#include <string>

namespace SDK::Common {

class RewardedAdClient {
public:
    virtual ~RewardedAdClient() = default;
    virtual void setRewardedVideoListener() = 0;
    virtual std::string getRewardedAdsInfo() = 0;
    virtual void loadAndShowRewarded(const std::string& video_ads_id) = 0;
    virtual void showRewarded() = 0;
    virtual void loadRewarded(const std::string& video_ads_id) = 0;
};

}  // namespace SDK::Common
