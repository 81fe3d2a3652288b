// The backend side of audio: one voice per audio player, and the clock that drives them.
#pragma once

#include <memory>

#include "engine/core/frame_system.h"

namespace engine {

class AudioClip;

// One playing stream. The position is the clock of the game: exact in the headless backend, smooth,
// monotonic and latency-corrected on a real device.
class AudioVoice {
public:
    virtual ~AudioVoice() = default;
    virtual void set_clip(std::shared_ptr<AudioClip> clip) = 0;
    // Starts from the beginning (or from the position set by seek while stopped).
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual void stop() = 0;
    virtual void seek(double seconds) = 0;
    virtual bool is_playing() const = 0;
    virtual double position() const = 0;
    virtual void set_volume(float volume) = 0;
    virtual void set_loop(bool loop) = 0;
};

class AudioOutput : public FrameSystem {
public:
    virtual ~AudioOutput() = default;
    virtual std::unique_ptr<AudioVoice> create_voice() = 0;
    // Called by the world at the start of every frame with the frame's unscaled time.
    virtual void advance(double /*seconds*/) {}
    void run_phase(double seconds) final { advance(seconds); }
    // Fire-and-forget sound effect.
    virtual void play_one_shot(std::shared_ptr<AudioClip> clip, float volume) = 0;
    bool muted = false;
};

}  // namespace engine
