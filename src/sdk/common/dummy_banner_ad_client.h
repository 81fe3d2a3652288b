// The logging-only banner client.
#pragma once

#include "sdk/common/banner_ad_client.h"

namespace SDK::Common {

class DummyBannerAdClient final : public BannerAdClient {
public:
    DummyBannerAdClient();
    void showBanner(int position) override;
    void hideBanner() override;
};

}  // namespace SDK::Common
