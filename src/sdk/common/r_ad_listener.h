// What the services library's rewarded-video client reports back.
#pragma once

#include <string>

namespace SDK::Common {

class RAdListener {
public:
    virtual ~RAdListener() = default;
    virtual void onRewarded() = 0;
    virtual void onRewardedVideoAdFailedToLoad(const std::string& paramString) = 0;
    virtual void onRewardedVideoAdLoaded() = 0;
    virtual void onVideoCloseWithOutRewarded() = 0;
};

}  // namespace SDK::Common
