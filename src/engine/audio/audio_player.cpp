// Audio players forward to a voice of the backend's audio output.
#include "engine/audio/audio_player.h"

#include <algorithm>

#include "engine/audio/audio_output.h"
#include "engine/core/world.h"

namespace engine {

// Plays a component's clip through one voice of the world's audio output. voice() creates that
// voice on first use and passes on the current volume and loop at each call, so play() and
// resume() pick up changed fields. Pausing, stopping and reading the time never create one.
void World::set_audio_output(AudioOutput* output) {
    m_audio = output;
    m_audio_clock = output;
}

AudioPlayer::AudioPlayer() = default;

// The voice is not copied: the copy shares the clip but starts silent, and gets its own voice when
// it needs one.
AudioPlayer::AudioPlayer(const AudioPlayer& other)
    : ComponentOf<AudioPlayer>(other),
      volume(other.volume),
      loop(other.loop),
      play_on_enable(other.play_on_enable),
      spatial(other.spatial),
      m_clip(other.m_clip) {}

// Defined here because deleting the voice needs the full AudioVoice type, which the header only
// forward-declares.
AudioPlayer::~AudioPlayer() = default;

AudioVoice& AudioPlayer::voice() {
    if (!m_voice) {
        m_voice = world().audio().create_voice();
        m_voice->set_clip(m_clip);
    }
    m_voice->set_volume(world().audio().muted ? 0.0f : volume);
    m_voice->set_loop(loop);
    return *m_voice;
}

void AudioPlayer::refresh_volume() {
    if (m_voice) m_voice->set_volume(world().audio().muted ? 0.0f : volume);
}

void AudioPlayer::set_clip(std::shared_ptr<AudioClip> clip) {
    m_clip = std::move(clip);
    voice().set_clip(m_clip);
}

void AudioPlayer::play() {
    if (!m_clip) return;
    voice().play();
}

void AudioPlayer::pause() {
    if (!m_voice) return;
    // Paused at the exact moment being simulated (see time()).
    double at = time();
    // The time must be read before this call, since time() subtracts the lag only while the voice
    // plays. At position 2.00 with a lag of 0.01, the voice is set back to 1.99.
    m_voice->pause();
    m_voice->seek(at);
}

void AudioPlayer::resume() {
    if (!m_clip) return;
    voice().resume();
}

void AudioPlayer::stop() {
    if (m_voice) m_voice->stop();
}

bool AudioPlayer::is_playing() const { return m_voice && m_voice->is_playing(); }

double AudioPlayer::time() const {
    if (!m_voice) return 0.0;
    double t = m_voice->position();
    if (m_voice->is_playing()) {
        if (World* w = World::find_current()) t -= w->time.moment_lag;
    }
    return std::max(0.0, t);
}

void AudioPlayer::set_time(double seconds) { voice().seek(seconds); }

void AudioPlayer::play_one_shot(std::shared_ptr<AudioClip> clip, float volume_scale) {
    if (!clip) return;
    AudioOutput& out = world().audio();
    if (!out.muted) out.play_one_shot(std::move(clip), volume * volume_scale);
}

void AudioPlayer::on_enable() {
    if (play_on_enable && m_clip) play();
}

void AudioPlayer::on_disable() {
    if (m_voice) m_voice->stop();
}

}  // namespace engine
