// What an interstitial client reports back: an ad loaded, failed to load, or was closed.
#pragma once

#include <string>

namespace SDK::Common {

class IAdListener {
public:
    virtual ~IAdListener() = default;
    virtual void onLoaded(const std::string& param) = 0;
    virtual void onError(const std::string& param, const std::string& error) = 0;
    virtual void onDismissed(const std::string& param) = 0;
};

}  // namespace SDK::Common
