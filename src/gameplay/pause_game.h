// The pause of a run: Escape (or P) during play or the revival offer holds the song, the ball and the
// revival countdown and shows the pause panel; Escape again, or Resume, goes on; Menu ends the run.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class SceneObject;
}

// On the play screen's canvas, beside Game_UI. The run is held by stopping game time (time scale 0: the
// revival countdown, tweens and steering stand) and pausing the song, which the ball follows. Focus loss
// holds the whole app; the panel then shows over the held picture and goes again when the app comes back.
class PauseGame : public engine::ComponentOf<PauseGame> {
public:
    static inline engine::Handle<PauseGame> Instance;

    engine::SceneObject* pn_pause = nullptr;

    void on_create() override { Instance = this; }
    void on_destroy() override;
    void on_disable() override;
    void on_update() override;
    void on_app_pause(bool paused) override;

    // True while a run is going on or offers a revival: what a pause can hold.
    bool can_pause() const;
    bool paused() const { return m_paused; }
    void Pause();
    void Resume();
    // The panel's Menu button: the run ends and the menu shows.
    void BackToMenu();

private:
    bool m_paused = false;
    bool m_song_was_playing = false;
    float m_time_scale = 1.0f;
    bool m_shown_for_focus_loss = false;
};
