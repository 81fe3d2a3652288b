// The playback clock of one voice on a real device: what the mixer reports after every callback, and the
// main-loop side that turns it into a smooth, monotonic, latency-corrected position in seconds.
#pragma once

#include <array>
#include <cstdint>

namespace engine {

struct ClockConfig {
    int device_rate = 44100;
    // From handing a frame to the device until it is heard.
    double latency_seconds = 0.0;
};

// What the device had been given at its latest callback.
struct DeviceTick {
    std::int64_t frames_before = 0;  // device frames handed over before this callback
    std::int32_t frames = 0;         // frames handed over in it (one device buffer)
    bool valid = false;              // false until the first callback
    double time = 0.0;               // seconds on the output's clock when the callback began
};

// Device frames heard by `now`: the frames handed over before the latest callback, plus the time since it
// (capped at that callback's buffer, so a late callback holds the clock instead of running past what was
// played), minus the output latency. Monotonic as long as callbacks hand over back-to-back buffers.
double heard_frames(const DeviceTick& tick, const ClockConfig& config, double now);

// A stretch of one voice mixed without a break: clip time `clip_start` went out at device frame
// `device_start`, and `frames` device frames of the clip followed it.
struct ClockSegment {
    double clip_start = 0.0;  // seconds into the clip
    std::int64_t device_start = 0;
    std::int64_t frames = 0;
    std::uint32_t epoch = 0;  // the command the stretch was played for (see PlaybackClock)
    std::uint32_t lap = 0;    // loops completed before it
    bool last = false;        // the clip ends where this stretch ends
};

// What the mixer publishes for one voice after every callback.
struct VoiceTimeline {
    static constexpr int k_segments = 4;  // enough to cover one buffer plus the latency, laps included
    DeviceTick tick;
    std::array<ClockSegment, k_segments> segments{};  // newest first
    int count = 0;
};

// The main-loop half of a voice's clock. Every command that changes where the sound comes from (play, pause,
// seek, stop) starts a new epoch: the mixer then plays only what the decoder delivers for that epoch, from
// start(). While running, the position is the clip time of the frame being heard now; until the first frame
// of the epoch is heard it stays at start(), so it never runs backwards across pause and resume.
class PlaybackClock {
public:
    explicit PlaybackClock(ClockConfig config, std::uint32_t first_epoch = 1);

    // From the seek made while not playing, else from 0 (the seek is used up).
    void play();
    // Freezes at the position heard at `now`; resume() continues from exactly there.
    void pause(const VoiceTimeline& seen, double now);
    // Freezes at `seconds` (the position a frame showed); resume() continues from exactly there.
    void pause_at(double seconds);
    void resume();
    // Stopped and rewound to 0.
    void stop();
    // Jumps to `seconds` (negative counts as 0); while not playing it is also where play() starts.
    void seek(double seconds);
    // A new clip: stopped at 0, as stop() but keeping a pending seek.
    void reset();

    // A changed output latency (the player's offset set): the position moves by the difference at once.
    void set_latency(double seconds) { m_config.latency_seconds = seconds; }

    bool running() const { return m_running; }
    std::uint32_t epoch() const { return m_epoch; }
    // Seconds into the clip the current epoch starts from.
    double start() const { return m_start; }
    // The current epoch goes on from a pause: the sound heard past start() before it fell silent is not
    // played again.
    bool resumes_pause() const { return m_resumes_pause; }

    // Seconds into the clip heard at `now`.
    double position(const VoiceTimeline& seen, double now) const;
    // True once the last frame of a clip that does not loop has been heard.
    bool played_out(const VoiceTimeline& seen, double now) const;
    // True once the first frame of the current epoch has been heard (or the clock is not running).
    bool heard_yet(const VoiceTimeline& seen, double now) const;

private:
    struct Reading {
        double seconds = 0.0;
        bool played_out = false;
        bool heard = false;  // something of the current epoch has been heard
    };
    Reading read(const VoiceTimeline& seen, double now) const;
    void next_epoch(double start);

    ClockConfig m_config;
    std::uint32_t m_epoch;
    double m_start = 0.0;
    double m_seek = 0.0;
    bool m_running = false;
    bool m_resumes_pause = false;
};

}  // namespace engine
