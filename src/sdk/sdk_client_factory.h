// Hands the services controls their clients: Android-backed or logging-only, as the settings say.
#pragma once

#include <memory>

namespace SDK::Common {
class IAdListener;
class IntertitialAdClient;
class ISDKListener;
class SDKClient;
class RAdListener;
class RewardedAdClient;
class BannerAdClient;
}  // namespace SDK::Common

namespace SDK {

// Each returns a new client; a listener must outlive the client made for it.
class SDKClientFactory {
public:
    static std::unique_ptr<Common::SDKClient> GetISDKClient(Common::ISDKListener& listener);
    static std::unique_ptr<Common::IntertitialAdClient> GetIAdClient(Common::IAdListener& listener);
    static std::unique_ptr<Common::RewardedAdClient> GetRewardedAdClient(Common::RAdListener& listener);
    static std::unique_ptr<Common::BannerAdClient> GetIAdBannerClient();
};

}  // namespace SDK
