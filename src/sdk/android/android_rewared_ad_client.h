// The services library's rewarded-video client, through the Java bridge.
#pragma once

#include <memory>

#include "engine/platform/java_bridge.h"
#include "sdk/android/listener_link.h"
#include "sdk/common/r_ad_listener.h"
#include "sdk/common/rewarded_ad_client.h"

namespace SDK::Android {

// Each request is one static call on the rewarded-video class, the activity first. A Java-side failure is
// logged; a failed load is reported to the listener as a failed load, so a status panel hears back.
class AndroidRewaredAdClient final : public Common::RewardedAdClient {
public:
    explicit AndroidRewaredAdClient(Common::RAdListener& listener, engine::JavaBridge& bridge = engine::java_bridge());
    ~AndroidRewaredAdClient() override;
    AndroidRewaredAdClient(const AndroidRewaredAdClient&) = delete;
    AndroidRewaredAdClient& operator=(const AndroidRewaredAdClient&) = delete;

    void setRewardedVideoListener() override;
    std::string getRewardedAdsInfo() override;
    void loadAndShowRewarded(const std::string& video_ads_id) override;
    void showRewarded() override;
    void loadRewarded(const std::string& video_ads_id) override;

    engine::JavaObject activity;
    engine::JavaClass ads;  // Utils::RewardedActivityClassName()
    std::shared_ptr<ListenerLink<Common::RAdListener>> listener;

private:
    void load(std::string_view method, const std::string& video_ads_id);

    engine::JavaBridge& m_bridge;
};

}  // namespace SDK::Android
