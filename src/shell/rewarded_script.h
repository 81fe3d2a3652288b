// A status panel for the services library's own rewarded video: load, show, and the last outcome as text.
#pragma once

#include <memory>

#include "engine/core/component.h"
#include "shell/main_loop_inbox.h"

namespace engine {
class Text;
}

namespace SDK::Api {
struct AdListenerEventAgr;
}

// Outcomes arrive on the library's thread; the panel writes them on the main loop.
class RewardedScript : public engine::ComponentOf<RewardedScript> {
public:
    engine::Text* txtCheckCompleted = nullptr;

    void on_start() override;
    void on_update() override;
    void remap(const engine::RefMap& map) override;

    void LoadRewarded();
    void ShowRewarded();
    void LoadAndShowRewarded();

    void HandleVideoFailToLoad(const SDK::Api::AdListenerEventAgr& args);
    void HandleVideoFinish();
    void HandleVideoAdLoaded();
    void HandleVideoAdsCloseBeforeRewarded();

private:
    void show(const char* text);
    std::shared_ptr<MainLoopInbox> m_inbox = MainLoopInbox::make();
};
