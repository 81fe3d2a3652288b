// An audio player component: set a clip, play, pause, resume, stop, and the playback position in seconds.
#pragma once

#include <memory>

#include "engine/core/component.h"

namespace engine {

class AudioClip;
class AudioVoice;

class AudioPlayer : public ComponentOf<AudioPlayer> {
public:
    AudioPlayer();
    AudioPlayer(const AudioPlayer& other);
    ~AudioPlayer() override;

    void set_clip(std::shared_ptr<AudioClip> clip);
    const std::shared_ptr<AudioClip>& clip() const { return m_clip; }
    void play();
    void pause();
    // Continues from where pause() left it.
    void resume();
    void stop();
    bool is_playing() const;
    // Seconds into the clip. Read inside a tween's completion callback it is the position at the moment that
    // tween ended, so hops started from a completion are timed exactly.
    double time() const;
    void set_time(double seconds);
    // Plays a short clip over whatever this player plays (sound effects).
    void play_one_shot(std::shared_ptr<AudioClip> clip, float volume_scale = 1.0f);
    // Hands `volume` (silence while the audio output is muted) to a voice that is already playing; play()
    // and resume() do it themselves. The clock runs on while muted.
    void refresh_volume();

    float volume = 1.0f;
    bool loop = false;
    bool play_on_enable = false;
    bool spatial = false;  // the loader's three-dimensional flag; kept, the mix is not positional

    void on_enable() override;
    void on_disable() override;

private:
    AudioVoice& voice();

    std::shared_ptr<AudioClip> m_clip;
    std::unique_ptr<AudioVoice> m_voice;
};

}  // namespace engine
