// The services client behind SDKControl: start-up, app pause, analytics, exit ad, more apps, rating, ad settings.
#pragma once

#include <optional>
#include <string>

namespace SDK::Common {

// Requests only; the end of the library's initialisation comes back through the ISDKListener the client was
// made with.
class SDKClient {
public:
    virtual ~SDKClient() = default;
    virtual void startSDK() = 0;
    virtual void initSDK(const std::string& flurryId, const std::string& firebaseAppId,
                         const std::string& firebaseKey) = 0;
    virtual void initializeAppX(const std::string& s1, const std::string& s2, const std::string& s3,
                                const std::string& s4, const std::string& s5) = 0;
    virtual void initializeF() = 0;
    virtual void onPause() = 0;
    virtual void onResume() = 0;
    virtual void logEvent(const std::string& s1, const std::string& s2) = 0;
    virtual void exitApp() = 0;
    virtual void showTest(const std::string& str) = 0;
    virtual void showExitAds() = 0;
    virtual void loadExitAds() = 0;
    virtual bool isExitAdLoaded() = 0;
    // The more-apps JSON text; nullopt when the library answers with nothing (Java null).
    virtual std::optional<std::string> getMoreApp() = 0;
    // The rating prompt's text, "" when no prompt is wanted.
    virtual std::string getRatingDialog() = 0;
    virtual void setDefaultAds(const std::string& param, const std::string& type, const std::string& idads, int first,
                               int next, int freAds, int freBottomAds, int back, int color) = 0;
    virtual void setDefaultAdsAllParam(const std::string& type, const std::string& idads, int first, int next,
                                       int freAds, int freBottomAds, int back, int color) = 0;
};

}  // namespace SDK::Common
