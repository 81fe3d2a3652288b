// Hands the services controls their clients: Android-backed or logging-only, as the settings say.
#pragma once

#include <memory>

namespace SDK::Common {
class IAdListener;
class IntertitialAdClient;
}  // namespace SDK::Common

namespace SDK {

class SDKClientFactory {
public:
    // A new interstitial client reporting to `listener`, which must outlive it.
    static std::unique_ptr<Common::IntertitialAdClient> GetIAdClient(Common::IAdListener& listener);
};

}  // namespace SDK
