// Banner ads.
#include "sdk/api/banner_ad_control.h"

#include "sdk/sdk_client_factory.h"

namespace SDK::Api {

// Passes banner requests to the client the factory supplied at construction; the position goes on
// unchanged and unchecked.
BannerAdControl::BannerAdControl() : client(SDKClientFactory::GetIAdBannerClient()) {}
void BannerAdControl::showBanner(int position) { client->showBanner(position); }
void BannerAdControl::hideBanner() { client->hideBanner(); }

}  // namespace SDK::Api
