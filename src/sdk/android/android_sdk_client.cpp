// The services client backed by the Android services library.
#include "sdk/android/android_sdk_client.h"

#include <cstdint>

#include "engine/io/log.h"
#include "sdk/android/java_call.h"
#include "sdk/android/sdk_listener.h"
#include "sdk/android/utils.h"

namespace SDK::Android {
namespace {

constexpr const char* k_client = "Services";
// A fixed argument of "start" and "init"; its meaning is the library's.
constexpr std::int32_t k_start_code = 193;

// Gives the int arguments the fixed 32-bit width of a Java int.
std::int32_t boxed(int value) { return static_cast<std::int32_t>(value); }

}  // namespace

// Nothing here stops construction when the activity is missing; requests then pass on the null
// handle they were given.
AndroidSDKClient::AndroidSDKClient(Common::ISDKListener& listener, engine::JavaBridge& bridge) : m_bridge(bridge) {
    this->listener = std::make_shared<ListenerLink<Common::ISDKListener>>(listener);
    activity = m_bridge.current_activity();
    if (activity.is_null()) engine::log::warning("Services: no hosting activity");
    sdk = open_class(m_bridge, k_client, Utils::SDKNewClassName());
    ads = open_class(m_bridge, k_client, Utils::AdsClassName());
    fb_tracking = open_class(m_bridge, k_client, Utils::FirebaseTrackingClassName());
}

// Each proxy made by startSDK or initSDK shares this link, so one cut silences all of them.
AndroidSDKClient::~AndroidSDKClient() { listener->cut(); }

// The route for every request except "start" and "init": a failure is logged and comes back as an
// empty value, which the getters turn into their defaults.
engine::JavaValue AndroidSDKClient::call(const engine::JavaClass& cls, std::string_view method,
                                         std::vector<engine::JavaValue> args) {
    return call_java_logged(m_bridge, cls, k_client, method, std::move(args));
}

void AndroidSDKClient::startSDK() {
    // Goes straight to call_java so that the exception reaches the caller.
    call_java(m_bridge, sdk, "start", {activity, k_start_code, std::make_shared<SDKListener>(listener)});
}

void AndroidSDKClient::initSDK(const std::string& flurryId, const std::string& firebaseAppId,
                               const std::string& firebaseKey) {
    // Here the code precedes the activity, the reverse of "start". Arguments are matched by
    // position, so the two lists must not be made alike.
    call_java(m_bridge, sdk, "init",
              {k_start_code, activity, flurryId, firebaseAppId, firebaseKey, std::make_shared<SDKListener>(listener)});
}

void AndroidSDKClient::initializeF() {
    call(sdk, "initializeF", {activity});
    engine::log::info("Init Facebook Ads Compledted !");
}

void AndroidSDKClient::onPause() { call(sdk, "onPause", {}); }
void AndroidSDKClient::onResume() { call(sdk, "onResume", {}); }

void AndroidSDKClient::initializeAppX(const std::string& s1, const std::string& s2, const std::string& s3,
                                      const std::string& s4, const std::string& s5) {
    // The five strings are passed on in the order given, without being checked or interpreted.
    call(fb_tracking, "initializeAppX", {activity, s1, s2, s3, s4, s5});
}

void AndroidSDKClient::logEvent(const std::string& s1, const std::string& s2) {
    call(fb_tracking, "logEvent", {activity, s1, s2});
}

// The Java method has a different name from this one and sits on the ads class, not on the main
// class.
void AndroidSDKClient::exitApp() { call(ads, "onBackPress", {activity}); }
void AndroidSDKClient::showTest(const std::string& str) { call(ads, "showTest", {activity, str}); }
void AndroidSDKClient::showExitAds() { call(ads, "showExitAds", {activity}); }
void AndroidSDKClient::loadExitAds() { call(ads, "loadExitAds", {activity}); }

// With no usable answer the fallback is false, so a failed call reads as an ad that is not loaded.
bool AndroidSDKClient::isExitAdLoaded() { return call(ads, "isExitAdLoaded", {}).as_bool(false); }

std::optional<std::string> AndroidSDKClient::getMoreApp() {
    engine::JavaValue text = call(ads, "getMoreApp", {activity});
    // A failed call, a Java null or a value that is not a string gives nullopt, while an empty
    // string is still returned as a present value.
    if (const auto* s = text.get_if<std::string>()) return *s;
    return std::nullopt;
}

// Unlike getMoreApp, this cannot tell a failed call from an empty answer.
std::string AndroidSDKClient::getRatingDialog() { return call(ads, "getRatingDialog", {activity}).as_string(); }

void AndroidSDKClient::setDefaultAds(const std::string& param, const std::string& type, const std::string& idads,
                                     int first, int next, int freAds, int freBottomAds, int back, int color) {
    // One activity, three strings and six numbers make ten arguments. The numbers share one type,
    // so the compiler would not notice two of them swapped.
    call(ads, "setDefaultAds",
         {activity, param, type, idads, boxed(first), boxed(next), boxed(freAds), boxed(freBottomAds), boxed(back),
          boxed(color)});
}

// The same Java method as setDefaultAds, without the placement: nine arguments instead of ten.
void AndroidSDKClient::setDefaultAdsAllParam(const std::string& type, const std::string& idads, int first, int next,
                                             int freAds, int freBottomAds, int back, int color) {
    // The argument count is what separates this call from the longer form, so adding or dropping
    // one here would address a different Java signature.
    call(ads, "setDefaultAds",
         {activity, type, idads, boxed(first), boxed(next), boxed(freAds), boxed(freBottomAds), boxed(back),
          boxed(color)});
}

}  // namespace SDK::Android
