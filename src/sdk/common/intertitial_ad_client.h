// The interstitial ad client behind InterstitialAdControl: Android-backed or logging-only.
#pragma once

#include <string>

namespace SDK::Common {

// Requests only; outcomes come back through the IAdListener the client was made with.
// The parameterless loadAds() and showAds() address the library's default interstitial.
class IntertitialAdClient {
public:
    virtual ~IntertitialAdClient() = default;
    virtual void setAdListener() = 0;
    virtual void loadAds(const std::string& param) = 0;
    virtual void loadAds() = 0;
    virtual void loadAndShowAds(const std::string& param) = 0;
    virtual void showAds(const std::string& param) = 0;
    virtual void showAds() = 0;
    virtual void showTest(const std::string& str) = 0;
};

}  // namespace SDK::Common
