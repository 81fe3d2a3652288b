// The game's handle on the services library.
#include "sdk/api/sdk_control.h"

#include <exception>

#include "engine/io/log.h"
#include "engine/platform/device.h"
#include "engine/platform/java_bridge.h"
#include "sdk/sdk_client_factory.h"

namespace SDK::Api {

// The event and the package name stand before the client is asked for (members are made in declaration
// order), so a client that reports while it is being made finds them ready.
SDKControl::SDKControl() { client = SDKClientFactory::GetISDKClient(listener); }

// The client was given `listener`, a member of this object, so it has to go while that member is
// still alive. The explicit reset keeps this true whatever order the members are declared in.
SDKControl::~SDKControl() { client.reset(); }

void SDKControl::startSDK() { client->startSDK(); }

void SDKControl::initSDK(const std::string& flurryId, const std::string& firebaseAppId,
                         const std::string& firebaseKey) {
    client->initSDK(flurryId, firebaseAppId, firebaseKey);
}

void SDKControl::initializeFacbookAds() { client->initializeF(); }
void SDKControl::OnPause() { client->onPause(); }
void SDKControl::OnResume() { client->onResume(); }

// The five strings go on in the same order, without any check.
void SDKControl::initializeFirebaseTracking(const std::string& s1, const std::string& s2, const std::string& s3,
                                            const std::string& s4, const std::string& s5) {
    client->initializeAppX(s1, s2, s3, s4, s5);
}

void SDKControl::LogEventFirebase(const std::string& s1, const std::string& s2) { client->logEvent(s1, s2); }
void SDKControl::exitApp() { client->exitApp(); }
void SDKControl::showTest(const std::string& str) { client->showTest(str); }
void SDKControl::showExitAds() { client->showExitAds(); }
void SDKControl::loadExitAds() { client->loadExitAds(); }
// The answer is the client's own; with DummyClient it is false each time.
bool SDKControl::isExitAdsLoad() { return client->isExitAdLoaded(); }
// The optional is passed on as it is, so a caller has to tell nullopt from an empty string;
// DummyClient gives the empty string.
std::optional<std::string> SDKControl::getMoreApp() { return client->getMoreApp(); }
std::string SDKControl::getRatingDialog() { return client->getRatingDialog(); }

// The six ints stand side by side, so two swapped arguments still compile. Keep the order first,
// next, freAds, freBottomAds, back, color the same here, in the client and at the callers.
void SDKControl::setDefaultAds(const std::string& param, const std::string& type, const std::string& idads, int first,
                               int next, int freAds, int freBottomAds, int back, int color) {
    client->setDefaultAds(param, type, idads, first, next, freAds, freBottomAds, back, color);
}

// The same settings without a param; the order of the ints matters here just as much.
void SDKControl::setDefaultAdsAllParam(const std::string& type, const std::string& idads, int first, int next,
                                       int freAds, int freBottomAds, int back, int color) {
    client->setDefaultAdsAllParam(type, idads, first, next, freAds, freBottomAds, back, color);
}

std::string SDKControl::GetPackageName() {
    engine::JavaBridge& bridge = engine::java_bridge();
    try {
        // Fetching the activity is inside the try as well, so a failure there, in the call or in
        // reading the string becomes one log line and an empty name.
        return bridge.call(bridge.current_activity(), "getPackageName").as_string();
    } catch (const std::exception& e) {
        engine::log::error(std::string("RateGame: no package name: ") + e.what());
    }
    return {};
}

bool SDKControl::RateGame() {
    // Asked for anew on each call, and kept in the public packagename, which is thus empty until
    // the first call.
    packagename = GetPackageName();
    return engine::open_address("market://details?id=" + packagename);
}

// Last step of a report: the client calls listener.onFinish, which comes here, and this raises the
// event. args lives only for this call, so a subscriber that defers its work copies the two
// values.
void SDKControl::raise_finish(int intfinish, const std::string& str) {
    SDKInitListenerEventArgs args;
    args.paramInt = intfinish;
    args.paramString = str;
    onFinish.raise(*this, args);
}

// As a nested class, Listener may call the private raise_finish.
void SDKControl::Listener::onFinish(int intfinish, const std::string& str) { m_control.raise_finish(intfinish, str); }

}  // namespace SDK::Api
