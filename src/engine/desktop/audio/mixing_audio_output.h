// The streaming audio output without a device: voices, sound effects, decoding ahead and mixing. A device
// (SdlAudioOutput) calls render() from its callback and decode() from its decoder thread; tests call both
// themselves against a simulated clock.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/audio/audio_output.h"

namespace engine {

struct MixingConfig {
    int device_rate = 44100;
    int buffer_frames = 1024;  // the device buffer, the longest render() call
    // The device's output latency, and where that figure comes from (see OutputLatency).
    double latency_seconds = 0.0;
    std::string latency_source = "unknown";
    // How far the decoder keeps every voice ahead of the callback.
    double lead_seconds = 0.5;
    // Seconds on a monotonic clock, read by the main loop and the audio thread; empty: the steady clock.
    std::function<double()> clock;
};

class MixingAudioOutput : public AudioOutput {
public:
    explicit MixingAudioOutput(MixingConfig config);
    ~MixingAudioOutput() override;
    MixingAudioOutput(const MixingAudioOutput&) = delete;
    MixingAudioOutput& operator=(const MixingAudioOutput&) = delete;

    // A voice may outlive the output; it then stays silent.
    std::unique_ptr<AudioVoice> create_voice() override;
    // Takes the moment of this frame (every voice's position() is read at it, so the whole frame sees one
    // song time), stops voices whose clip has been heard to its end, frees finished sound effects.
    void advance(double seconds) override;
    void play_one_shot(std::shared_ptr<AudioClip> clip, float volume) override;
    void set_app_paused(bool paused) override;
    // After the app resumed: true until every sound it held has been heard again (the decoder refilled
    // and a callback played it), so the frames can wait for the song clock to move before they go on.
    bool resuming() const;
    // From the next advance() on, a playing voice's position is the one heard `seconds` after now(): the
    // moment the coming frame will be seen (the desktop backend predicts it). It never goes back.
    void set_frame_lead(double seconds) { m_frame_lead = seconds; }
    // Device seconds a steady second, over the last seconds of callbacks (see DevicePace): every voice's
    // position moves at this pace. 1 until it is known.
    double device_pace() const;

    // Audio thread: overwrites `out` with frame_count interleaved stereo float frames. Lock-free.
    void render(float* out, int frame_count);
    // Decoder thread: one pass keeping every voice ahead. True when it decoded anything.
    bool decode();
    // Decoder thread: waits until render() or a command has work for decode(), or the timeout passes.
    void wait_for_work(double timeout_seconds);
    // Ends the decoder thread's current wait_for_work().
    void wake_decoder();

    struct Stats {
        // The smallest lead of a playing voice over the callbacks since reset_stats(); negative when no voice
        // was waiting for frames.
        double min_lead_seconds = -1.0;
        std::int64_t underruns = 0;
        std::int64_t frames_rendered = 0;
    };
    Stats stats() const;
    void reset_stats();

    const MixingConfig& config() const;
    // Seconds on the output's clock now.
    double now() const;

private:
    void latency_changed() override;

    struct Core;
    class Voice;
    std::shared_ptr<Core> m_core;
    double m_frame_lead = 0.0;
    mutable bool m_resuming = false;
};

}  // namespace engine
