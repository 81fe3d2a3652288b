// Virtual voices: the card is handed one second of clip per second of frame time from play() on; the position is
// what is heard of it, the latency the clock allows for later, never before where the voice started.
#include "engine/headless/virtual_audio_output.h"

#include <algorithm>

#include "engine/audio/audio_clip.h"

namespace engine {

class VirtualAudioOutput::Voice : public AudioVoice {
public:
    explicit Voice(VirtualAudioOutput& out) : m_out(out) { m_out.m_voices.push_back(this); }
    ~Voice() override { std::erase(m_out.m_voices, this); }

    void set_clip(std::shared_ptr<AudioClip> clip) override {
        m_clip = std::move(clip);
        m_playing = false;
        start_at(0.0);
        m_seek = 0.0;  // a new clip starts at its beginning
    }
    void play() override {
        if (!m_clip) return;
        m_playing = true;
        start_at(m_seek);
        m_seek = 0.0;
    }
    void pause() override {
        // Frozen at what is heard: a resume hands the card the sound from there again.
        start_at(position());
        m_playing = false;
    }
    void resume() override {
        if (m_clip) m_playing = true;
    }
    void stop() override {
        m_playing = false;
        start_at(0.0);
        m_seek = 0.0;
    }
    void seek(double seconds) override {
        start_at(std::max(0.0, seconds));
        if (!m_playing) m_seek = m_handed;
    }
    bool is_playing() const override { return m_playing; }
    double position() const override {
        double heard = m_handed - m_out.latency().total();
        if (m_laps > 0 && heard < 0.0) heard += m_clip->length_seconds();
        return std::max(heard, m_laps > 0 ? 0.0 : m_start);
    }
    void set_volume(float) override {}
    void set_loop(bool loop) override { m_loop = loop; }

    void advance(double seconds) {
        if (!m_playing || !m_clip) return;
        m_handed += seconds;
        const double length = m_clip->length_seconds();
        if (m_loop && length > 0.0) {
            while (m_handed >= length) {
                m_handed -= length;
                ++m_laps;
            }
        } else if (m_handed - m_out.latency().total() >= length) {
            // The clip has been heard to its end: the player stops and rewinds, as a real one does.
            m_playing = false;
            start_at(0.0);
        }
    }

private:
    void start_at(double seconds) {
        m_handed = m_start = seconds;
        m_laps = 0;
    }

    VirtualAudioOutput& m_out;
    std::shared_ptr<AudioClip> m_clip;
    double m_handed = 0.0;  // clip seconds handed to the card
    double m_start = 0.0;   // where the current stretch began: the position holds there until it is heard
    double m_seek = 0.0;
    int m_laps = 0;
    bool m_playing = false;
    bool m_loop = false;
};

VirtualAudioOutput::VirtualAudioOutput(double simulated_latency_seconds)
    : m_simulated_latency(std::max(0.0, simulated_latency_seconds)) {
    // Without a simulated latency the card plays what it takes at once, and that is known; with one it says nothing.
    if (m_simulated_latency == 0.0) set_device_latency(0.0, "driver");
}

std::unique_ptr<AudioVoice> VirtualAudioOutput::create_voice() { return std::make_unique<Voice>(*this); }

void VirtualAudioOutput::advance(double seconds) {
    if (m_paused) return;
    for (Voice* v : m_voices) v->advance(seconds);
}

void VirtualAudioOutput::play_one_shot(std::shared_ptr<AudioClip> clip, float) {
    if (clip) ++m_one_shots;
}

}  // namespace engine
