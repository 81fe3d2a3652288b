// The services client backed by the Android services library, through the Java bridge.
#pragma once

#include <memory>

#include "engine/platform/java_bridge.h"
#include "sdk/android/listener_link.h"
#include "sdk/common/i_sdk_listener.h"
#include "sdk/common/sdk_client.h"

namespace SDK::Android {

// Every request is one static call on the library's main, ads or tracking class. "start" and "init" let a
// Java-side failure through as JavaError (the splash guards its start-up); every other request logs it and
// answers as if the library had said nothing (false, nullopt, ""), since no caller of those checks anything.
class AndroidSDKClient final : public Common::SDKClient {
public:
    // The bridge must outlive the client: the handles below belong to it.
    explicit AndroidSDKClient(Common::ISDKListener& listener, engine::JavaBridge& bridge = engine::java_bridge());
    // Cuts the listener link, so a proxy the library still holds no longer reaches the listener.
    ~AndroidSDKClient() override;
    AndroidSDKClient(const AndroidSDKClient&) = delete;
    AndroidSDKClient& operator=(const AndroidSDKClient&) = delete;

    void startSDK() override;
    void initSDK(const std::string& flurryId, const std::string& firebaseAppId, const std::string& firebaseKey) override;
    void initializeAppX(const std::string& s1, const std::string& s2, const std::string& s3, const std::string& s4,
                        const std::string& s5) override;
    void initializeF() override;
    void onPause() override;
    void onResume() override;
    void logEvent(const std::string& s1, const std::string& s2) override;
    void exitApp() override;
    void showTest(const std::string& str) override;
    void showExitAds() override;
    void loadExitAds() override;
    bool isExitAdLoaded() override;
    std::optional<std::string> getMoreApp() override;
    std::string getRatingDialog() override;
    void setDefaultAds(const std::string& param, const std::string& type, const std::string& idads, int first, int next,
                       int freAds, int freBottomAds, int back, int color) override;
    void setDefaultAdsAllParam(const std::string& type, const std::string& idads, int first, int next, int freAds,
                               int freBottomAds, int back, int color) override;

    engine::JavaObject activity;    // the hosting activity, read once at construction
    engine::JavaClass sdk;          // Utils::SDKNewClassName()
    engine::JavaClass ads;          // Utils::AdsClassName()
    engine::JavaClass fb_tracking;  // Utils::FirebaseTrackingClassName()
    std::shared_ptr<ListenerLink<Common::ISDKListener>> listener;

private:
    engine::JavaValue call(const engine::JavaClass& cls, std::string_view method, std::vector<engine::JavaValue> args);

    engine::JavaBridge& m_bridge;
};

}  // namespace SDK::Android
