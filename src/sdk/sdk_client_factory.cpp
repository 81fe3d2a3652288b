// Hands the services controls their clients.
#include "sdk/sdk_client_factory.h"

#include "sdk/android/android_banner_ad_client.h"
#include "sdk/android/android_interstitial_ad_client.h"
#include "sdk/android/android_rewared_ad_client.h"
#include "sdk/android/android_sdk_client.h"
#include "sdk/common/dummy_ad_client.h"
#include "sdk/common/dummy_banner_ad_client.h"
#include "sdk/common/dummy_client.h"
#include "sdk/common/dummy_rewarded_ad_client.h"
#include "sdk/sdk_settings.h"

namespace SDK {
namespace {
bool logging_only() { return settings().client_kind == ClientKind::Logging; }
}  // namespace

std::unique_ptr<Common::SDKClient> SDKClientFactory::GetISDKClient(Common::ISDKListener& listener) {
    if (logging_only()) return std::make_unique<Common::DummyClient>(listener);
    return std::make_unique<Android::AndroidSDKClient>(listener);
}

std::unique_ptr<Common::IntertitialAdClient> SDKClientFactory::GetIAdClient(Common::IAdListener& listener) {
    if (logging_only()) return std::make_unique<Common::DummyAdClient>(listener);
    return std::make_unique<Android::AndroidInterstitialAdClient>(listener);
}

std::unique_ptr<Common::RewardedAdClient> SDKClientFactory::GetRewardedAdClient(Common::RAdListener& listener) {
    if (logging_only()) return std::make_unique<Common::DummyRewardedAdClient>(listener);
    return std::make_unique<Android::AndroidRewaredAdClient>(listener);
}

std::unique_ptr<Common::BannerAdClient> SDKClientFactory::GetIAdBannerClient() {
    if (logging_only()) return std::make_unique<Common::DummyBannerAdClient>();
    return std::make_unique<Android::AndroidBannerAdClient>();
}

}  // namespace SDK
