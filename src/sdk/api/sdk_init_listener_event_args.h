// The argument of SDKControl's onFinish: the two values the services library reports with it.
#pragma once

#include <string>

#include "sdk/event.h"

namespace SDK::Api {

struct SDKInitListenerEventArgs : EventArgs {
    int paramInt = 0;
    std::string paramString;
};

}  // namespace SDK::Api
