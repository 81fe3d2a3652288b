// The audio callback's work: sum every playing voice from its ring into the device buffer, and report each
// voice's clock back to the main loop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/desktop/audio/playback_clock.h"
#include "engine/desktop/audio/stream_feeder.h"

namespace engine {

class VoiceChannel;

class Mixer {
public:
    // How long a pause fades out and a resume fades in.
    static constexpr double k_fade_seconds = 0.03;

    // A voice whose lead falls under `low_lead_frames` asks for the decoder to be woken.
    Mixer(ClockConfig config, std::size_t low_lead_frames);

    struct Result {
        bool wake_decoder = false;
        // The smallest lead of a playing voice that still has frames to come, after mixing; -1 when none.
        std::int64_t min_lead_frames = -1;
        int underruns = 0;  // voices that ran dry before the decoder finished their clip
    };

    // Overwrites `out` (frame_count interleaved stereo frames) with the sum of the channels at their volumes,
    // then publishes each channel's timeline. `now` is the callback's time on the output's clock. Audio thread
    // only; no locks, no allocation.
    Result mix(std::span<VoiceChannel* const> channels, float* out, int frame_count, double now);

    // Device frames handed over so far. Audio thread only.
    std::int64_t frames_mixed() const { return m_frames; }

private:
    void mix_channel(VoiceChannel& channel, float* out, int frame_count, const DeviceTick& tick, Result& result);
    // Plays on the stretch a command that stops the sound broke off, fading out; true once the fade is over.
    // `resume_epoch` (0: none) is the epoch that will go on from where the stretch was when the pause came.
    bool fade_out(VoiceChannel& channel, float* out, int frame_count, const DeviceTick& tick,
                  std::uint32_t resume_epoch);
    static void sync(VoiceChannel& channel, std::uint32_t epoch);

    ClockConfig m_config;
    std::size_t m_low_lead;
    int m_fade_frames;
    std::int64_t m_frames = 0;
    std::vector<StereoFrame> m_scratch;
};

}  // namespace engine
