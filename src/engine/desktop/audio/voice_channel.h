// One voice's lanes between the three audio threads: commands from the main loop, decoded frames from the
// decoder thread, and the clock coming back from the audio callback.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/desktop/audio/playback_clock.h"
#include "engine/desktop/audio/ring_buffer.h"
#include "engine/desktop/audio/seq_lock.h"
#include "engine/desktop/audio/stream_feeder.h"

namespace engine {

class AudioClip;

// Where the decoded frames change meaning. The decoder pushes a mark before the frames it applies to, so the
// callback meets it exactly when its read index reaches `at`.
struct StreamMark {
    enum class Kind : std::uint8_t {
        Start,  // the first frame of an epoch (after play, pause, seek, stop or a new clip)
        Lap,    // a looping clip starts over
        End,    // the clip has no more frames; nothing follows for this epoch
    };
    std::uint64_t at = 0;     // index in the frame ring
    double clip_start = 0.0;  // seconds into the clip of the frame at `at` (Start and Lap)
    std::uint32_t epoch = 0;
    Kind kind = Kind::Start;
};

// What the decoder should be producing for a voice. Guarded by the output's mutex.
struct FeedRequest {
    std::shared_ptr<AudioClip> clip;
    std::uint64_t clip_serial = 0;  // new for every set_clip, even of the same clip: a fresh stream
    std::uint32_t epoch = 0;
    double start_seconds = 0.0;
    bool loop = false;
};

// The callback's own bookkeeping for a voice. Audio thread only.
struct MixState {
    std::uint32_t epoch = 0;  // the epoch whose Start mark was met
    bool synced = false;      // false while the decoder has not yet delivered the commanded epoch
    bool ended = false;       // the End mark was met
    bool need_segment = true;
    double clip_position = 0.0;  // seconds into the clip of the next frame to read
    std::uint32_t lap = 0;
    VoiceTimeline timeline;
    // A pause does not cut the sound: what follows the last frame handed over fades out first. The resumed
    // epoch starts at the position the clock froze on, so what that tail already played is kept silent
    // (never heard twice) and the sound fades in where the tail ended.
    bool sounded = false;  // frames of this epoch were mixed in the latest callback
    bool fading_out = false;
    int fade_left = 0;             // frames of the fade-out still to play
    std::uint32_t tail_epoch = 0;  // the epoch the tail ran ahead of (0: none)
    double tail_end = 0.0;         // seconds into the clip where the tail ended
};

// The command word packs the epoch, whether it goes on from where a pause broke the previous one off, and
// the playing flag, so the callback never sees one without the others.
struct VoiceCommand {
    std::uint32_t epoch = 0;
    bool resumes_pause = false;
    bool playing = false;
};

constexpr std::uint64_t encode_command(std::uint32_t epoch, bool playing, bool resumes_pause = false) {
    return (static_cast<std::uint64_t>(epoch) << 2) | (resumes_pause ? 2U : 0U) | (playing ? 1U : 0U);
}

constexpr VoiceCommand decode_command(std::uint64_t word) {
    return {static_cast<std::uint32_t>(word >> 2), (word & 2U) != 0, (word & 1U) != 0};
}

class VoiceChannel {
public:
    static constexpr std::size_t k_marks = 64;

    explicit VoiceChannel(std::size_t ring_frames) : frames(ring_frames), marks(k_marks) {}

    RingBuffer<StereoFrame> frames;  // decoder -> callback
    RingBuffer<StreamMark> marks;    // decoder -> callback
    std::atomic<std::uint64_t> command{encode_command(0, false)};  // main loop -> callback
    std::atomic<float> volume{1.0f};                               // main loop -> callback
    std::atomic<std::uint32_t> fed_to_end{0};  // decoder -> callback: the epoch whose End mark is written
    SeqLock<VoiceTimeline> timeline;           // callback -> main loop

    MixState mix;         // audio thread only
    StreamFeeder feeder;  // decoder thread only
    FeedRequest request;  // guarded by the output's mutex

    // Main loop only.
    bool in_use = false;
    std::uint32_t last_epoch = 0;
};

}  // namespace engine
