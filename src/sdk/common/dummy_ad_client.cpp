// The logging-only interstitial client.
#include "sdk/common/dummy_ad_client.h"

#include "engine/io/log.h"

namespace SDK::Common {

// Answers interstitial requests with log text alone. A placement is appended as given, so an empty
// one leaves the line ending in "param = ". The listener is held by address and not owned.
DummyAdClient::DummyAdClient(IAdListener& listener) : listener(&listener) {
    engine::log::info("Created DummyAdClient");
}

void DummyAdClient::setAdListener() { engine::log::info("Dummy set ads listener"); }

void DummyAdClient::loadAds(const std::string& param) {
    engine::log::info("Dummy load ad with activity, param = " + param);
}

// The trailing blank belongs to the line, unlike showAds() below.
void DummyAdClient::loadAds() { engine::log::info("Dummy load ad with activity, param = Time_ads "); }

void DummyAdClient::loadAndShowAds(const std::string& param) {
    engine::log::info("Dummy load & show ad with activity, param = " + param);
}

void DummyAdClient::showAds(const std::string& param) {
    engine::log::info("Dummy show ad with activity, param = " + param);
}

// Reads exactly like showAds("Time_ads"), so the log does not tell the two overloads apart.
void DummyAdClient::showAds() { engine::log::info("Dummy show ad with activity, param = Time_ads"); }

// The text follows the prefix directly: "abc" gives "Dummy abc".
void DummyAdClient::showTest(const std::string& str) { engine::log::info("Dummy " + str); }

}  // namespace SDK::Common
