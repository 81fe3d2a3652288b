// The logging-only banner client.
#include "sdk/common/dummy_banner_ad_client.h"

#include <string>

#include "engine/io/log.h"

namespace SDK::Common {

// Logs banner requests and keeps no state, so hideBanner() writes its line even without an earlier
// showBanner(), and any int is accepted as a position.
DummyBannerAdClient::DummyBannerAdClient() { engine::log::info("Created DummyBannerAdClient"); }

void DummyBannerAdClient::showBanner(int position) {
    engine::log::info("Show Banner Ads with activity, position = " + std::to_string(position));
}

void DummyBannerAdClient::hideBanner() { engine::log::info("Dummy Hide Banner"); }

}  // namespace SDK::Common
