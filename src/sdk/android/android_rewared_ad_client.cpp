// The services library's rewarded-video client.
#include "sdk/android/android_rewared_ad_client.h"

#include <exception>

#include <fmt/format.h>

#include "engine/io/log.h"
#include "sdk/android/ad_rewarded_listener.h"
#include "sdk/android/java_call.h"
#include "sdk/android/utils.h"

namespace SDK::Android {
namespace {
constexpr const char* k_client = "Rewarded ads";
}

// The link is made before the class lookup, and the destructor and every proxy rely on it being
// set.
AndroidRewaredAdClient::AndroidRewaredAdClient(Common::RAdListener& listener, engine::JavaBridge& bridge)
    : m_bridge(bridge) {
    this->listener = std::make_shared<ListenerLink<Common::RAdListener>>(listener);
    activity = m_bridge.current_activity();
    ads = open_class(m_bridge, k_client, Utils::RewardedActivityClassName());
}

// Proxies may outlive the client through their own share of the link, so it is cut rather than
// just released.
AndroidRewaredAdClient::~AndroidRewaredAdClient() { listener->cut(); }

void AndroidRewaredAdClient::setRewardedVideoListener() {
    // Each call hands over a new proxy, and all of them share the one link.
    call_java_logged(m_bridge, ads, k_client, "setRewardedVideoListener",
                     {std::make_shared<AdRewardedListener>(listener)});
}

std::string AndroidRewaredAdClient::getRewardedAdsInfo() {
    // A failed call is logged and its empty answer is turned into a string, so the caller sees no
    // exception.
    return call_java_logged(m_bridge, ads, k_client, "getRewardedAdsInfo", {activity}).as_string();
}

void AndroidRewaredAdClient::loadAndShowRewarded(const std::string& video_ads_id) {
    load("loadAndShowRewarded", video_ads_id);
}

// Failures here are logged without telling the listener, unlike those of the two load requests.
void AndroidRewaredAdClient::showRewarded() { call_java_logged(m_bridge, ads, k_client, "showRewarded", {activity}); }

void AndroidRewaredAdClient::loadRewarded(const std::string& video_ads_id) { load("loadRewarded", video_ads_id); }

// Uses call_java rather than the logged variant because it needs the exception: its text goes both
// to the log and to the listener. The activity comes before the id.
void AndroidRewaredAdClient::load(std::string_view method, const std::string& video_ads_id) {
    std::string error;
    try {
        call_java(m_bridge, ads, method, {activity, video_ads_id});
        return;
    } catch (const std::exception& e) {
        error = e.what();
    }
    engine::log::error(fmt::format("{}: {} failed: {}", k_client, method, error));
    // Runs after the handler, so an exception thrown by the listener is not caught here and
    // mistaken for a Java failure.
    listener->forward([&](Common::RAdListener& l) { l.onRewardedVideoAdFailedToLoad(error); });
}

}  // namespace SDK::Android
