// Hands the services controls their clients.
#include "sdk/sdk_client_factory.h"

#include "sdk/android/android_interstitial_ad_client.h"
#include "sdk/common/dummy_ad_client.h"
#include "sdk/sdk_settings.h"

namespace SDK {

std::unique_ptr<Common::IntertitialAdClient> SDKClientFactory::GetIAdClient(Common::IAdListener& listener) {
    if (settings().client_kind == ClientKind::Logging) return std::make_unique<Common::DummyAdClient>(listener);
    return std::make_unique<Android::AndroidInterstitialAdClient>(listener);
}

}  // namespace SDK
