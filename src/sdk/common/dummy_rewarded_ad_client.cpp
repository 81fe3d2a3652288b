// The logging-only rewarded-video client of the services library.
#include "sdk/common/dummy_rewarded_ad_client.h"

#include "engine/io/log.h"

namespace SDK::Common {

using engine::log::info;

// The listener must not be taken as owned: only its address is kept.
DummyRewardedAdClient::DummyRewardedAdClient(RAdListener& listener) : listener(&listener) {
    info("Created DummyRewardedClient");
}

void DummyRewardedAdClient::setRewardedVideoListener() { info("Dummy set rewarded ads listener"); }

// The one request here that writes no log line; the caller just gets "".
std::string DummyRewardedAdClient::getRewardedAdsInfo() { return {}; }

// The id is logged under the same label as in loadRecorded's counterpart below, so only the start
// of the line, "load & show" or "load ad", tells which request was made.
void DummyRewardedAdClient::loadAndShowRewarded(const std::string& video_ads_id) {
    info("Dummy load & show rewared ad with activity, admob_video_ads_id = " + video_ads_id);
}

void DummyRewardedAdClient::showRewarded() { info("Dummy show rewared ad with activity"); }

void DummyRewardedAdClient::loadRewarded(const std::string& video_ads_id) {
    info("Dummy load ad with activity, admob_video_ads_id = " + video_ads_id);
}

}  // namespace SDK::Common
