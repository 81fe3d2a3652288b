// The interstitial client backed by the Android services library, through the Java bridge.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/platform/java_bridge.h"
#include "sdk/android/listener_link.h"
#include "sdk/common/i_ad_listener.h"
#include "sdk/common/intertitial_ad_client.h"

namespace SDK::Android {

// Each request is one static call on the ads class, the placement (if any) before the activity.
// A Java-side failure is logged; a failed load is reported to the listener as onError for its placement,
// so an owner waiting for the load hears back.
class AndroidInterstitialAdClient final : public Common::IntertitialAdClient {
public:
    // The bridge must outlive the client: the handles below belong to it.
    explicit AndroidInterstitialAdClient(Common::IAdListener& listener,
                                         engine::JavaBridge& bridge = engine::java_bridge());
    // Cuts the listener link, so a proxy the library still holds no longer reaches the listener.
    ~AndroidInterstitialAdClient() override;
    AndroidInterstitialAdClient(const AndroidInterstitialAdClient&) = delete;
    AndroidInterstitialAdClient& operator=(const AndroidInterstitialAdClient&) = delete;

    void setAdListener() override;
    void loadAds(const std::string& param) override;
    void loadAds() override;
    void loadAndShowAds(const std::string& param) override;
    void showAds(const std::string& param) override;
    void showAds() override;
    void showTest(const std::string& str) override;

    engine::JavaObject activity;  // the hosting activity, read once at construction
    engine::JavaClass ads;        // the class named by Utils::AdsClassName()
    std::shared_ptr<ListenerLink<Common::IAdListener>> listener;

private:
    // `load_param` names the placement of a load request, whose failure the listener hears as onError.
    void call_ads(const char* method, std::vector<engine::JavaValue> args, const std::string* load_param = nullptr);

    engine::JavaBridge& m_bridge;
};

}  // namespace SDK::Android
