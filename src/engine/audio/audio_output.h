// The backend side of audio: one voice per audio player, and the clock that drives them.
#pragma once

#include <memory>
#include <string>
#include <utility>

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

// The output latency the song clock allows for: what the device is known to add, where that is known, and the
// player's own offset (calibrated, or given for a run) on top.
struct OutputLatency {
    double device_seconds = 0.0;
    // Where device_seconds comes from: "pulseaudio" (the server said), "driver" (a driver that plays a buffer
    // the moment it takes it), "buffer" (one device buffer, assumed), "unknown" (nothing tells: only the
    // player's offset counts).
    std::string source = "unknown";
    double offset_seconds = 0.0;
    // What the clock subtracts from the position handed to the device; never negative.
    double total() const { return device_seconds + offset_seconds > 0.0 ? device_seconds + offset_seconds : 0.0; }
};

class AudioOutput : public FrameSystem {
public:
    virtual ~AudioOutput() = default;
    const OutputLatency& latency() const { return m_latency; }
    // The player's offset: every voice's position is then the one heard that much later. Applies at once.
    void set_audio_offset(double seconds) {
        m_latency.offset_seconds = seconds;
        latency_changed();
    }
    virtual std::unique_ptr<AudioVoice> create_voice() = 0;
    // Called by the world at the start of every frame with the frame's unscaled time.
    virtual void advance(double /*seconds*/) {}
    void run_phase(double seconds) final { advance(seconds); }
    // Fire-and-forget sound effect.
    virtual void play_one_shot(std::shared_ptr<AudioClip> clip, float volume) = 0;
    bool muted = false;

protected:
    void set_device_latency(double seconds, std::string source) {
        m_latency.device_seconds = seconds;
        m_latency.source = std::move(source);
        latency_changed();
    }
    // The outputs hand a changed latency to their voices' clocks.
    virtual void latency_changed() {}

private:
    OutputLatency m_latency;
};

}  // namespace engine
