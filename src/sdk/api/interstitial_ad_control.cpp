// The game's handle on full-screen ads.
#include "sdk/api/interstitial_ad_control.h"

#include "sdk/sdk_client_factory.h"

namespace SDK::Api {
namespace {

AdListenerEventAgr make_args(const std::string& param, const std::string& error) {
    AdListenerEventAgr args;
    args.adsType = "";
    args.param = param;
    args.error = error;
    return args;
}

}  // namespace

// The events stand before the client is asked for (members are made in declaration order, client first), so a
// client that reports while it is being made finds them ready.
InterstitialAdControl::InterstitialAdControl() { client = SDKClientFactory::GetIAdClient(*this); }

InterstitialAdControl::~InterstitialAdControl() { client.reset(); }

void InterstitialAdControl::setAdListener() { client->setAdListener(); }

void InterstitialAdControl::loadAds(const std::string& param) { client->loadAds(param); }

void InterstitialAdControl::loadTimeAds() { client->loadAds(); }

void InterstitialAdControl::showTimeAds() { client->showAds(); }

void InterstitialAdControl::LoadAndShowTimeAds() { client->showAds(); }

void InterstitialAdControl::loadAndShowAds(const std::string& param) { client->loadAndShowAds(param); }

void InterstitialAdControl::showAds(const std::string& param) { client->showAds(param); }

void InterstitialAdControl::showTest(const std::string& str) { client->showTest(str); }

void InterstitialAdControl::onLoaded(const std::string& param) {
    AdLoaded.raise(*this, make_args(param, ""));
}

void InterstitialAdControl::onError(const std::string& param, const std::string& error) {
    AdError.raise(*this, make_args(param, error));
}

void InterstitialAdControl::onDismissed(const std::string& param) {
    AdDismissed.raise(*this, make_args(param, ""));
}

}  // namespace SDK::Api
