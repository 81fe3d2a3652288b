// The logging-only interstitial client, for builds without the Android services library.
#pragma once

#include "sdk/common/i_ad_listener.h"
#include "sdk/common/intertitial_ad_client.h"

namespace SDK::Common {

// Writes one log line per request and never reports back, so its control raises no events.
class DummyAdClient final : public IntertitialAdClient {
public:
    explicit DummyAdClient(IAdListener& listener);

    void setAdListener() override;
    void loadAds(const std::string& param) override;
    void loadAds() override;
    void loadAndShowAds(const std::string& param) override;
    void showAds(const std::string& param) override;
    void showAds() override;
    void showTest(const std::string& str) override;

    IAdListener* listener;  // kept, never called
};

}  // namespace SDK::Common
