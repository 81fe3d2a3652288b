// The sync calibration screen: a steady click track and a marker bouncing on it. First the player taps along
// (the audio offset: how late the clicks are heard after the song clock), then slides the marker until its
// bounce lands on the click (the visual offset). Both are saved in the settings file and applied at once.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "menu/sync_settings.h"
#include "menu/tap_calibration.h"

namespace engine {
class AudioClip;
class AudioPlayer;
class SceneObject;
class Text;
}  // namespace engine

class SyncCalibration : public engine::ComponentOf<SyncCalibration> {
public:
    static inline engine::Handle<SyncCalibration> Instance;
    // 100 clicks a minute: an offset up to 300 ms either way still finds its own click.
    static constexpr double k_period = 0.6;
    static constexpr int k_beats = 8;  // the click track's loop; the first click of each is accented
    static constexpr int k_taps = 20;
    // The slider's range for the visual offset, milliseconds either way.
    static constexpr double k_visual_range_ms = 150.0;

    enum class Step { Tapping, Sliding };

    // Set by the scene.
    engine::AudioPlayer* track = nullptr;
    engine::SceneObject* marker = nullptr;  // bounces: lowest exactly on each click
    engine::SceneObject* pad = nullptr;     // taps inside it count
    engine::SceneObject* slider = nullptr;  // the visual offset's track; its child "knob" shows the value
    engine::SceneObject* sliding_part = nullptr;  // shown in the sliding step (the slider, DONE)
    engine::Text* caption = nullptr;
    engine::Text* readout = nullptr;
    float bounce_height = 160.0f;

    void on_create() override;
    void on_destroy() override;
    void on_enable() override;
    void on_disable() override;
    void on_update() override;

    // Saves both offsets and closes the screen.
    void Done();
    // Closes the screen, the offsets as they were before it opened.
    void Cancel();
    // Starts the taps again.
    void Retry();

    Step step() const { return m_step; }
    // Seconds into the click track by the song clock (the player's audio offset applied), at this frame.
    double clock() const;
    // The audio offset the taps gave (milliseconds), once they did; the last one measured in this process.
    static inline std::optional<double> last_audio_offset_ms;

    // The click track: k_beats clicks k_period apart, looping.
    static std::shared_ptr<engine::AudioClip> make_click_track();

private:
    void take_taps();
    void slide();
    void show_marker();
    void show_texts();
    void set_visual_offset_ms(double ms);

    Step m_step = Step::Tapping;
    TapCalibration m_taps{k_period};
    SyncOffsets m_before;  // the offsets in force when the screen opened
    SyncOffsets m_now;
    engine::AudioPlayer* m_music = nullptr;  // the menu's music, paused while the screen is open
    bool m_dragging = false;
    bool m_uneven = false;  // the last round of taps agreed too little
};
