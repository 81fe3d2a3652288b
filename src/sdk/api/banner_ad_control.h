// Banner ads: show at a position, hide. Nothing in the game shows one; the control completes the bridge.
#pragma once

#include <memory>

#include "sdk/common/banner_ad_client.h"

namespace SDK::Api {

class BannerAdControl {
public:
    BannerAdControl();
    void showBanner(int position);
    void hideBanner();

    std::unique_ptr<Common::BannerAdClient> client;
};

}  // namespace SDK::Api
