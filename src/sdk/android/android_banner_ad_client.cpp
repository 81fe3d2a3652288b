// The banner client backed by the Android services library.
#include "sdk/android/android_banner_ad_client.h"

#include <cstdint>

#include "sdk/android/java_call.h"
#include "sdk/android/utils.h"

namespace SDK::Android {
namespace {
constexpr const char* k_client = "Banner ads";
}

// Both handles are looked up once and reused by every later request; an activity that is replaced
// afterwards is not picked up.
AndroidBannerAdClient::AndroidBannerAdClient(engine::JavaBridge& bridge) : m_bridge(bridge) {
    activity = m_bridge.current_activity();
    ads = open_class(m_bridge, k_client, Utils::AdsClassName());
}

void AndroidBannerAdClient::showBanner(int position) {
    // The position goes through unchecked, as a 32-bit value to match a Java int.
    call_java_logged(m_bridge, ads, k_client, "showBanner", {activity, static_cast<std::int32_t>(position)});
}

void AndroidBannerAdClient::hideBanner() { call_java_logged(m_bridge, ads, k_client, "hideBanner", {activity}); }

}  // namespace SDK::Android
