// The headless audio clock: every playing voice advances exactly with the frame time, and stops exactly
// where it is paused. Nothing is decoded; clips only give their length.
#pragma once

#include <memory>
#include <vector>

#include "engine/audio/audio_output.h"

namespace engine {

class VirtualAudioOutput : public AudioOutput {
public:
    std::unique_ptr<AudioVoice> create_voice() override;
    void advance(double seconds) override;
    void play_one_shot(std::shared_ptr<AudioClip> clip, float volume) override;
    // While the app is paused no voice advances, even if a frame is stepped.
    void set_app_paused(bool paused) override { m_paused = paused; }

    // Sound effects started so far (tests check that a landing made its sound).
    int one_shots_played() const { return m_one_shots; }

    class Voice;

private:
    friend class Voice;
    std::vector<Voice*> m_voices;
    int m_one_shots = 0;
    bool m_paused = false;
};

}  // namespace engine
