// The interstitial client backed by the Android services library.
#include "sdk/android/android_interstitial_ad_client.h"

#include <exception>

#include <fmt/format.h>

#include "engine/io/log.h"
#include "sdk/android/ad_listener.h"
#include "sdk/android/utils.h"

namespace SDK::Android {

// A missing activity or class is only logged, so construction still succeeds. The class is tested
// again on each request, the activity is not.
AndroidInterstitialAdClient::AndroidInterstitialAdClient(Common::IAdListener& listener, engine::JavaBridge& bridge)
    : m_bridge(bridge) {
    // The parameter hides the member of the same name, hence this->.
    this->listener = std::make_shared<ListenerLink<Common::IAdListener>>(listener);
    activity = m_bridge.current_activity();
    ads = m_bridge.find_class(Utils::AdsClassName());
    if (activity.is_null()) engine::log::warning("Interstitial ads: no hosting activity");
    if (ads.is_null()) engine::log::error("Interstitial ads: Java class " + Utils::AdsClassName() + " not found");
}

// Dropping the client's pointer would not be enough, because each proxy owns a share of the link;
// cutting it reaches them all.
AndroidInterstitialAdClient::~AndroidInterstitialAdClient() { listener->cut(); }

void AndroidInterstitialAdClient::setAdListener() {
    call_ads("setAdListener", {std::make_shared<AdListener>(listener)});
}

void AndroidInterstitialAdClient::loadAds(const std::string& param) {
    // The placement travels twice: as a Java argument and as the address that lets call_ads report
    // a failure.
    call_ads("loadAds", {param, activity}, &param);
}

// With no placement to name, a failure here is only logged.
void AndroidInterstitialAdClient::loadAds() { call_ads("loadAds", {activity}); }

void AndroidInterstitialAdClient::loadAndShowAds(const std::string& param) {
    call_ads("loadAndShowAds", {param, activity}, &param);
}

// A failed show is not a failed load, so no load_param is given and the listener hears nothing.
void AndroidInterstitialAdClient::showAds(const std::string& param) { call_ads("showAds", {param, activity}); }

void AndroidInterstitialAdClient::showAds() { call_ads("showAds", {activity}); }

// The library has no test interstitial; nothing crosses the bridge.
void AndroidInterstitialAdClient::showTest(const std::string&) {}

void AndroidInterstitialAdClient::call_ads(const char* method, std::vector<engine::JavaValue> args,
                                           const std::string* load_param) {
    // Kept outside the try because the text of e is gone once the handler ends.
    std::string error;
    try {
        // Thrown inside the try so that a missing class takes the same path as a failed call.
        if (ads.is_null()) throw engine::JavaError("Java class " + Utils::AdsClassName() + " not found");
        m_bridge.call_static(ads, method, std::move(args));
        return;
    } catch (const std::exception& e) {
        error = e.what();
    }
    engine::log::error(fmt::format("Interstitial ads: {} failed: {}", method, error));
    if (load_param) listener->forward([&](Common::IAdListener& l) { l.onError(*load_param, error); });
}

}  // namespace SDK::Android
