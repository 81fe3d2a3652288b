// The headless audio clock: every playing voice advances exactly with the frame time, and stops exactly
// where it is paused. Nothing is decoded; clips only give their length. The virtual sound card may play what it
// is handed a fixed time later (a simulated output latency, which it does not report, as many real ones do not).
#pragma once

#include <memory>
#include <vector>

#include "engine/audio/audio_output.h"

namespace engine {

class VirtualAudioOutput : public AudioOutput {
public:
    // `simulated_latency_seconds`: the card plays each position this long after it is handed over.
    explicit VirtualAudioOutput(double simulated_latency_seconds = 0.0);

    std::unique_ptr<AudioVoice> create_voice() override;
    void advance(double seconds) override;
    void play_one_shot(std::shared_ptr<AudioClip> clip, float volume) override;
    // While the app is paused no voice advances, even if a frame is stepped.
    void set_app_paused(bool paused) override { m_paused = paused; }

    // Sound effects started so far (tests check that a landing made its sound).
    int one_shots_played() const { return m_one_shots; }
    double simulated_latency() const { return m_simulated_latency; }
    // How far a voice's position runs ahead of what the card really plays: the simulated latency less what
    // the clock allows for.
    double clock_lead() const { return m_simulated_latency - latency().total(); }

    class Voice;

private:
    friend class Voice;
    std::vector<Voice*> m_voices;
    double m_simulated_latency;
    int m_one_shots = 0;
    bool m_paused = false;
};

}  // namespace engine
