// The game's handle on the services library as a whole: start-up, pause, analytics, exit ad, more apps, rating.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "sdk/api/sdk_init_listener_event_args.h"
#include "sdk/common/i_sdk_listener.h"
#include "sdk/common/sdk_client.h"
#include "sdk/event.h"

namespace SDK::Api {

// One per app run, made by the splash and kept in ConstantSdk::sdkControl. onFinish is raised on whatever
// thread the library reports on; a subscriber that touches scenes or objects hands that work to the main loop.
// The event takes the name "onFinish", so the listener's onFinish(int, string) lives in `listener`, which the
// client reports to.
class SDKControl final {
public:
    SDKControl();
    // Drops the client first, so that no report arrives while the event is being torn down.
    ~SDKControl();
    SDKControl(const SDKControl&) = delete;
    SDKControl& operator=(const SDKControl&) = delete;

    void startSDK();
    void initSDK(const std::string& flurryId, const std::string& firebaseAppId, const std::string& firebaseKey);
    void initializeFacbookAds();
    void OnPause();
    void OnResume();
    void initializeFirebaseTracking(const std::string& s1, const std::string& s2, const std::string& s3,
                                    const std::string& s4, const std::string& s5);
    void LogEventFirebase(const std::string& s1, const std::string& s2);
    void exitApp();
    void showTest(const std::string& str);
    void showExitAds();
    void loadExitAds();
    bool isExitAdsLoad();
    // nullopt when the library has no list at all.
    std::optional<std::string> getMoreApp();
    std::string getRatingDialog();
    void setDefaultAds(const std::string& param, const std::string& type, const std::string& idads, int first, int next,
                       int freAds, int freBottomAds, int back, int color);
    void setDefaultAdsAllParam(const std::string& type, const std::string& idads, int first, int next, int freAds,
                               int freBottomAds, int back, int color);
    // Opens the app's own store page ("market://details?id=" + the package name the activity reports).
    // Opens the game's store page; false when nothing could open it.
    bool RateGame();

    // The control's side of the client: onFinish(intfinish, str) raises onFinish with paramInt = intfinish and
    // paramString = str, the control as sender.
    class Listener final : public Common::ISDKListener {
    public:
        explicit Listener(SDKControl& control) : m_control(control) {}
        void onFinish(int intfinish, const std::string& str) override;

    private:
        SDKControl& m_control;
    };

    Event<SDKControl, SDKInitListenerEventArgs> onFinish;
    std::string packagename;
    Listener listener{*this};
    std::unique_ptr<Common::SDKClient> client;

private:
    std::string GetPackageName();
    void raise_finish(int intfinish, const std::string& str);
};

}  // namespace SDK::Api
