// The banner client backed by the Android services library.
#pragma once

#include "engine/platform/java_bridge.h"
#include "sdk/common/banner_ad_client.h"

namespace SDK::Android {

class AndroidBannerAdClient final : public Common::BannerAdClient {
public:
    explicit AndroidBannerAdClient(engine::JavaBridge& bridge = engine::java_bridge());

    void showBanner(int position) override;
    void hideBanner() override;

    engine::JavaObject activity;
    engine::JavaClass ads;  // Utils::AdsClassName()

private:
    engine::JavaBridge& m_bridge;
};

}  // namespace SDK::Android
