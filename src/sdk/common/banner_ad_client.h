// The banner client behind BannerAdControl: Android-backed or logging-only.
#pragma once

namespace SDK::Common {

class BannerAdClient {
public:
    virtual ~BannerAdClient() = default;
    virtual void showBanner(int position) = 0;
    virtual void hideBanner() = 0;
};

}  // namespace SDK::Common
