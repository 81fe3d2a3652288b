// The game's handle on full-screen ads: load and show by placement, hear when one loaded, failed or closed.
#pragma once

#include <memory>
#include <string>

#include "sdk/api/ad_listener_event_agr.h"
#include "sdk/common/i_ad_listener.h"
#include "sdk/common/intertitial_ad_client.h"
#include "sdk/event.h"

namespace SDK::Api {

// A plain object each owner keeps for as long as it wants ads. Call setAdListener() right after
// construction: outcomes flow only after it. Events are raised on whatever thread the services library
// reports on; a subscriber that touches scenes or objects hands that work to the main loop first.
class InterstitialAdControl final : public Common::IAdListener {
public:
    InterstitialAdControl();
    // Drops the client first, so that no outcome arrives while the events are being torn down.
    ~InterstitialAdControl() override;
    InterstitialAdControl(const InterstitialAdControl&) = delete;
    InterstitialAdControl& operator=(const InterstitialAdControl&) = delete;

    void setAdListener();
    void loadAds(const std::string& param);
    // The library's default interstitial, which has no placement name on this side.
    void loadTimeAds();
    void showTimeAds();
    void LoadAndShowTimeAds();
    void loadAndShowAds(const std::string& param);
    void showAds(const std::string& param);
    void showTest(const std::string& str);

    void onLoaded(const std::string& param) override;
    void onError(const std::string& param, const std::string& error) override;
    void onDismissed(const std::string& param) override;

    std::unique_ptr<Common::IntertitialAdClient> client;
    Event<InterstitialAdControl, AdListenerEventAgr> AdLoaded;
    Event<InterstitialAdControl, AdListenerEventAgr> AdError;
    Event<InterstitialAdControl, AdListenerEventAgr> AdDismissed;
};

}  // namespace SDK::Api
