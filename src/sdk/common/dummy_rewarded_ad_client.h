// The logging-only rewarded-video client of the services library.
#pragma once

#include "sdk/common/r_ad_listener.h"
#include "sdk/common/rewarded_ad_client.h"

namespace SDK::Common {

// One log line per request; never reports back.
class DummyRewardedAdClient final : public RewardedAdClient {
public:
    explicit DummyRewardedAdClient(RAdListener& listener);

    void setRewardedVideoListener() override;
    std::string getRewardedAdsInfo() override;
    void loadAndShowRewarded(const std::string& video_ads_id) override;
    void showRewarded() override;
    void loadRewarded(const std::string& video_ads_id) override;

    RAdListener* listener;  // kept, never called
};

}  // namespace SDK::Common
