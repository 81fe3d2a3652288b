// The logging-only services client, for builds without the Android services library.
#pragma once

#include "sdk/common/i_sdk_listener.h"
#include "sdk/common/sdk_client.h"

namespace SDK::Common {

// One log line per request; never reports back, so "onFinish" never comes. Queries answer false / "".
class DummyClient final : public SDKClient {
public:
    explicit DummyClient(ISDKListener& listener);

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

    ISDKListener* listener;  // kept, never called
};

}  // namespace SDK::Common
