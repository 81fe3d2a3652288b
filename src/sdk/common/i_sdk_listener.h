// What the services client reports back: the library finished its initialisation.
#pragma once

#include <string>

namespace SDK::Common {

class ISDKListener {
public:
    virtual ~ISDKListener() = default;
    virtual void onFinish(int intfinish, const std::string& str) = 0;
};

}  // namespace SDK::Common
