// Virtual voices: position = seconds of frame time spent playing since play(), clamped to the clip's length.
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
        m_position = 0.0;
        m_seek = 0.0;  // a new clip starts at its beginning
    }
    void play() override {
        if (!m_clip) return;
        m_playing = true;
        m_position = m_seek;
        m_seek = 0.0;
    }
    void pause() override { m_playing = false; }
    void resume() override {
        if (m_clip) m_playing = true;
    }
    void stop() override {
        m_playing = false;
        m_position = 0.0;
        m_seek = 0.0;
    }
    void seek(double seconds) override {
        m_position = std::max(0.0, seconds);
        if (!m_playing) m_seek = m_position;
    }
    bool is_playing() const override { return m_playing; }
    double position() const override { return m_position; }
    void set_volume(float) override {}
    void set_loop(bool loop) override { m_loop = loop; }

    void advance(double seconds) {
        if (!m_playing || !m_clip) return;
        m_position += seconds;
        double length = m_clip->length_seconds();
        if (m_position >= length) {
            if (m_loop && length > 0.0) {
                while (m_position >= length) m_position -= length;
            } else {
                // The clip has played out: the player stops and rewinds, as a real one does.
                m_playing = false;
                m_position = 0.0;
            }
        }
    }

private:
    VirtualAudioOutput& m_out;
    std::shared_ptr<AudioClip> m_clip;
    double m_position = 0.0;
    double m_seek = 0.0;
    bool m_playing = false;
    bool m_loop = false;
};

std::unique_ptr<AudioVoice> VirtualAudioOutput::create_voice() { return std::make_unique<Voice>(*this); }

void VirtualAudioOutput::advance(double seconds) {
    if (m_paused) return;
    for (Voice* v : m_voices) v->advance(seconds);
}

void VirtualAudioOutput::play_one_shot(std::shared_ptr<AudioClip> clip, float) {
    if (clip) ++m_one_shots;
}

}  // namespace engine
