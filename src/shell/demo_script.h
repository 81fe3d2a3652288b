// The glue of the menu: pause reporting, the back key (exit ad or quit), a "game_over" interstitial for a
// button, three cross-promotion buttons, rating, a test analytics event and a rewarded video.
#pragma once

#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/platform/rewarded_ads.h"
#include "shell/main_loop_inbox.h"

namespace engine {
class Image;
}

namespace SDK::Api {
class InterstitialAdControl;
struct AdListenerEventAgr;
}  // namespace SDK::Api

// Expects ConstantSdk::sdkControl (the splash made it); without one the back key quits and the services
// buttons do nothing but log. Ad reports arrive on the library's thread and are handled on the main loop.
class DemoScript : public engine::ComponentOf<DemoScript> {
public:
    std::shared_ptr<SDK::Api::InterstitialAdControl> interAdControl;
    bool isLoaded = false;
    engine::Image* btn_mg1 = nullptr;
    engine::Image* btn_mg2 = nullptr;
    engine::Image* btn_mg3 = nullptr;

    void on_start() override;
    void on_update() override;
    void on_app_pause(bool paused) override;
    void on_app_quit() override;
    void remap(const engine::RefMap& map) override;

    void gamePlayOnclick();
    void ShowTimeAds();
    void RateGame();
    // The log and the menu's message panel say that an address could not be opened.
    void report_not_opened(const std::string& what);
    void LogEventTest();
    void OnClickMoregame(std::string url);
    void ShowRewardedAd();
    void HandleShowResult(engine::RewardedResult result);
    void HandleAdLoaded(const SDK::Api::AdListenerEventAgr& args);
    void onAdError(const SDK::Api::AdListenerEventAgr& arg);

    // The address cross-promotion button `index` (0 to 2) opens now: the list's entry, else the fallback app.
    std::string more_game_address(int index) const;

private:
    engine::Image* button_image(int index) const;
    engine::Routine download_icon(int index, std::string address);
    void on_back_key();

    std::shared_ptr<MainLoopInbox> m_inbox = MainLoopInbox::make();
};
