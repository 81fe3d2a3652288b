// The logging-only services client.
#include "sdk/common/dummy_client.h"

#include "engine/io/log.h"

namespace SDK::Common {

using engine::log::info;

// Only the address of the listener is stored, without ownership.
DummyClient::DummyClient(ISDKListener& listener) : listener(&listener) { info("Created DummyClient"); }

void DummyClient::startSDK() { info("Dummy start SDK"); }

// The analytics key is not part of the line: it is a secret.
void DummyClient::initSDK(const std::string& flurryId, const std::string& firebaseAppId, const std::string&) {
    info("Dummy init SDK with flurryId= " + flurryId + " firebaseAppId=" + firebaseAppId);
}

// The parameters are unnamed because none of them reaches the log; the line is the same for any
// five strings.
void DummyClient::initializeAppX(const std::string&, const std::string&, const std::string&, const std::string&,
                                 const std::string&) {
    info("Dummy call tracking Firebase");
}

void DummyClient::initializeF() { info("Dummy call initialize Facbook Audience"); }
void DummyClient::onPause() { info("Dummy call onPause"); }
void DummyClient::onResume() { info("Dummy call onResume"); }

// Two blanks part the values: "level" and "3" give "Dummy call Log Event Firebase : level  3". An
// empty s2 leaves the line ending in those blanks.
void DummyClient::logEvent(const std::string& s1, const std::string& s2) {
    info("Dummy call Log Event Firebase : " + s1 + "  " + s2);
}

void DummyClient::exitApp() { info("Dummy exit App"); }
void DummyClient::showTest(const std::string& str) { info("Dummy show Test :  " + str); }
void DummyClient::showExitAds() { info("Dummy Show exit ads"); }
void DummyClient::loadExitAds() { info("Dummy Load exit ads"); }

// A caller that waits for this to turn true before showing the exit ad waits forever with this
// client.
bool DummyClient::isExitAdLoaded() {
    info("Dummy Load exit ads false !");
    return false;
}

std::optional<std::string> DummyClient::getMoreApp() {
    info("Dummy Load data more app !");
    // An explicit empty string, so the optional holds a value. Writing {} here would return
    // nullopt, which means that there is no list at all.
    return std::string();
}

std::string DummyClient::getRatingDialog() {
    info("Get Data to popup Rate !");
    // The return type is a plain string, so {} is simply "" here.
    return {};
}

// The six ints are left out of the line, so two calls that differ only in them look alike in the
// log.
void DummyClient::setDefaultAds(const std::string& param, const std::string& type, const std::string& idads, int, int,
                                int, int, int, int) {
    info("Dummy Set Ads Default With Param: " + param + " type: " + type + " ids: " + idads);
}

void DummyClient::setDefaultAdsAllParam(const std::string& type, const std::string& idads, int, int, int, int, int,
                                        int) {
    info("Dummy Set Ads Default With All Param- Type= " + type + " ids: " + idads);
}

}  // namespace SDK::Common
