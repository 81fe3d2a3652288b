// The loading screen between the menu and the play area: a bar and a percentage that count to 100 % in twenty
// steps of 0.1 s, then bring up the play area (loading the "GamePlay" scene the first time in an app run).
#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"

namespace engine {
class SceneObject;
class Image;
class Text;
class LoadRequest;
}  // namespace engine

// On the menu's loading-screen object (ControllMenu::LoadingGame); showing the object starts a count, hiding
// it stops the count. The fields point into the menu's tree, which survives scene loads.
class Loading_GamePLay : public engine::ComponentOf<Loading_GamePLay> {
public:
    engine::SceneObject* Scene_menu = nullptr;
    engine::Image* img_load = nullptr;
    engine::Text* txt_load = nullptr;
    int count = 0;
    // Set once the "GamePlay" scene has been asked for in this app run.
    static inline bool isLoading = false;
    // The song about to play, for the player to see while the bar fills (optional).
    engine::Text* txt_song = nullptr;
    engine::Image* img_disc = nullptr;

    static constexpr int k_steps = 20;
    static constexpr float k_step_seconds = 0.1f;

    void on_enable() override;
    engine::Routine time_next();
    void NexT_GamePlay();

private:
    // The song's beat map and audio are read while the bar counts, so a song that cannot be played is
    // reported here and the player stays in the menu.
    void check_song();
    bool song_is_playable() const;
    engine::Routine finish();

    int m_song = -1;  // the song being checked
    std::shared_ptr<engine::LoadRequest> m_map;
    std::shared_ptr<engine::LoadRequest> m_audio;
};

// Offers the loading screens two messages on the menu's message panel.
class LoadGameplay : public engine::ComponentOf<LoadGameplay> {
public:
    static inline engine::Handle<LoadGameplay> Instance;

    void on_create() override { Instance = this; }
    void on_destroy() override;

    void MessengerError();
    void LoadFail();
};
