// Web Audio voices: a buffer source per start, a gain per voice; positions from the heard context time.
#include "engine/web/web_audio_output.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/audio/audio_clip.h"
#include "engine/web/page_js.h"

namespace engine {
namespace {

// Plays each clip from a browser buffer and works out where a voice is by arithmetic on the audio
// clock. A clip's buffer is looked up by its address, made on first use from its samples if the
// loader registered none, and freed once the clip is gone. Each frame the output reads one heard
// time, and all voices compute their position from it, so they agree within a frame. Starting
// notes an offset and a start moment; pausing stores the position and stops the browser's source,
// so resuming is a fresh start from there.
struct Held {
    std::weak_ptr<AudioClip> clip;
    int buffer = 0;
};
std::map<const AudioClip*, Held>& held_buffers() {
    static std::map<const AudioClip*, Held> held;
    return held;
}

// Buffers of clips that are gone are given back to the browser.
void forget_gone_clips() {
    // A weak pointer guards each entry because the key is a bare address, which a later clip may
    // reuse. This runs before an entry is written, so the old clip's buffer is freed instead of
    // being overwritten and lost.
    auto& held = held_buffers();
    for (auto it = held.begin(); it != held.end();) {
        if (it->second.clip.expired()) {
            tr_audio_buffer_free(it->second.buffer);
            it = held.erase(it);
        } else {
            ++it;
        }
    }
}

// Ids count up across all outputs and are not reused, so a new voice cannot act on the browser's
// state of an earlier one.
int g_next_voice = 1;

}  // namespace

class WebAudioOutput::Voice final : public AudioVoice {
public:
    explicit Voice(WebAudioOutput& out) : m_out(out), m_id(g_next_voice++) { m_out.m_voices.push_back(this); }
    ~Voice() override {
        tr_voice_free(m_id);
        std::erase(m_out.m_voices, this);
    }

    void set_clip(std::shared_ptr<AudioClip> clip) override {
        stop();
        m_clip = std::move(clip);
    }
    void play() override {
        if (!m_clip) return;
        // A seek made while stopped is used up by this start. After a pause, play begins at that
        // seek or at zero, while resume goes on from the held position.
        start_at(m_seek);
        m_seek = 0.0;
    }
    void pause() override {
        if (!m_playing) return;
        m_held = position();
        halt();
    }
    void resume() override {
        if (m_clip && !m_playing) start_at(m_held);
    }
    void stop() override {
        halt();
        m_held = m_seek = 0.0;
    }
    void seek(double seconds) override {
        seconds = std::max(0.0, seconds);
        // A running source cannot be moved, so seeking restarts it. Otherwise both marks are set,
        // so either play or resume starts there.
        if (m_playing) start_at(seconds);
        else m_seek = m_held = seconds;
    }
    bool is_playing() const override { return m_playing; }
    double position() const override {
        if (!m_playing) return m_held;
        // Until the heard clock reaches the start moment the difference is negative and the voice
        // stays at its offset. With offset 12.0 and start 30.05, a heard time of 30.00 gives 12.0
        // and 30.55 gives 12.5.
        double p = m_offset + std::max(0.0, m_out.m_heard - m_started);
        const double length = m_clip ? m_clip->length_seconds() : 0.0;
        if (m_loop && length > 0.0) p = std::fmod(p, length);
        // Without looping, the position does not fall below the last frame's, even if the clock
        // estimate slips back. A looping voice has to fall back when it wraps, so it is exempt.
        return std::max(p, m_loop ? 0.0 : m_last);
    }
    void set_volume(float volume) override {
        m_volume = volume;
        tr_voice_volume(m_id, m_out.muted ? 0.0f : volume);
    }
    // Set it before starting: the browser's source is given the flag in start_at.
    void set_loop(bool loop) override { m_loop = loop; }

    // Once a frame: a clip heard to its end stops and rewinds, as a real player does.
    void advance() {
        if (!m_playing) return;
        const double p = position();
        if (!m_loop && m_clip && p >= m_clip->length_seconds()) {
            stop();
            return;
        }
        m_last = p;
    }
    void hold_for_pause(bool paused) {
        if (paused && m_playing) {
            m_held = position();
            halt();
            // Marks only voices the app's pause stopped, so one already paused by the game stays
            // paused afterwards.
            m_paused_playing = true;
        } else if (!paused && m_paused_playing) {
            m_paused_playing = false;
            start_at(m_held);
        }
    }

private:
    void start_at(double offset) {
        const int buffer = WebAudioOutput::buffer_of(m_clip);
        m_offset = offset;
        m_last = offset;
        // Without a buffer the voice still runs, silently, counted from the current heard time, so
        // code that follows its position keeps moving.
        m_started = buffer ? tr_voice_play(m_id, buffer, offset, m_loop ? 1 : 0, m_out.muted ? 0.0f : m_volume)
                           : m_out.m_heard;
        // The first sample is heard when the heard clock reaches the moment it was scheduled at.
        m_playing = true;
    }
    void halt() {
        tr_voice_stop(m_id);
        m_playing = false;
    }

    WebAudioOutput& m_out;
    int m_id;
    std::shared_ptr<AudioClip> m_clip;
    double m_offset = 0.0, m_started = 0.0, m_held = 0.0, m_seek = 0.0, m_last = 0.0;
    float m_volume = 1.0f;
    bool m_playing = false, m_loop = false, m_paused_playing = false;
};

WebAudioOutput::WebAudioOutput() { tr_audio_open(); }
WebAudioOutput::~WebAudioOutput() = default;

std::unique_ptr<AudioVoice> WebAudioOutput::create_voice() { return std::make_unique<Voice>(*this); }

void WebAudioOutput::play_one_shot(std::shared_ptr<AudioClip> clip, float volume) {
    if (muted || m_paused) return;
    if (const int buffer = buffer_of(clip)) tr_one_shot(buffer, volume);
}

void WebAudioOutput::advance(double) {
    if (m_paused) return;
    m_heard = tr_audio_heard(m_lead_seconds * 1000.0);
    for (Voice* v : std::vector<Voice*>(m_voices)) v->advance();
}

void WebAudioOutput::set_app_paused(bool paused) {
    if (paused == m_paused) return;
    // The heard time stood still during the pause. It is refreshed before voices restart, or a
    // voice without a buffer would count the pause as played time.
    if (!paused) m_heard = tr_audio_heard(m_lead_seconds * 1000.0);
    m_paused = paused;
    for (Voice* v : m_voices) v->hold_for_pause(paused);
}

bool WebAudioOutput::running() { return tr_audio_running() != 0; }

void WebAudioOutput::register_buffer(const std::shared_ptr<AudioClip>& clip, int buffer) {
    forget_gone_clips();
    held_buffers()[clip.get()] = {clip, buffer};
}

int WebAudioOutput::buffer_of(const std::shared_ptr<AudioClip>& clip) {
    if (!clip) return 0;
    auto& held = held_buffers();
    // An expired entry under the same address belongs to an earlier clip and must not be used.
    if (auto it = held.find(clip.get()); it != held.end() && !it->second.clip.expired()) return it->second.buffer;
    // A clip held in memory (the sound effects): its samples become a buffer once.
    std::unique_ptr<AudioStream> stream = clip->open_stream();
    if (!stream) return 0;
    std::vector<float> samples(static_cast<std::size_t>(clip->length_samples() * clip->channels()));
    const std::size_t frames = stream->read(samples.data(), static_cast<std::size_t>(clip->length_samples()));
    // Only the frames actually read are passed on, so a short read leaves no silent tail.
    const int buffer = tr_audio_buffer_from_samples(samples.data(), static_cast<int>(frames), clip->channels(),
                                                    clip->sample_rate());
    if (buffer) register_buffer(clip, buffer);
    return buffer;
}

}  // namespace engine
