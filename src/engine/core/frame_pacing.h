// The pacing rule of the frame loop, written once: who sets the pace, and a pacer that holds it.
#pragma once

#include <functional>

namespace engine {

// A frame's moment, the one definition every backend and measurement uses: when the frame reaches the screen.
// That is the time the platform reports for the swap's completion where it reports one (GLX_OML_sync_control),
// else the moment the swap returned. A frame's world and song clock are taken at that moment as predicted
// (expected_presentation() plus the swap), plus the player's visual offset; nothing is added on a guess (no
// fraction of an interval), so each frame shows the world as it stands when it is seen.

// Seconds between frames. The display sets the pace when vsync is in effect and its refresh rate is known;
// otherwise (headless, vsync off or unavailable) the target frame rate does. 0: nothing paces the frames
// (no vsync and a target rate <= 0: as fast as possible).
double frame_interval(int target_frame_rate, bool vsync_in_effect, double display_hz);

// Holds the pace of presented frames on an injected clock. Who waits depends on the rule: with vsync the
// buffer swap waits for the display and the pacer only follows the refreshes; without it the pacer waits for
// each deadline itself (sleeps to just short of it, then waits out the rest), so intervals stay even.
class FramePacer {
public:
    struct Clock {
        std::function<double()> now;           // seconds, monotonic
        std::function<void(double)> sleep;     // sleeps about this long; may overshoot by a little
    };
    // How long before a deadline the pacer stops sleeping and waits out the rest, seconds: on a loaded machine
    // sleeps overshoot by a few milliseconds (1.5 ms left the 60 fps p99 at 20 ms, 3 ms brought it to 17.3).
    static constexpr double k_spin_seconds = 0.003;

    explicit FramePacer(Clock clock);

    // The rule for the coming frames; a change starts a new schedule.
    void set_rule(int target_frame_rate, bool vsync_in_effect, double display_hz);
    double interval() const { return m_interval; }
    bool vsync() const { return m_vsync; }
    // True when the pacer waits for deadlines itself (no vsync and a rate to hold).
    bool waits() const { return !m_vsync && m_interval > 0.0; }

    // When a frame that needs `busy_seconds` from now until it is ready will be swapped to the screen: its
    // deadline when it is ready in time, the first refresh after it is ready with vsync, or as soon as it
    // is ready when it is late (or nothing paces). The time the swap itself takes comes on top.
    double expected_presentation(double busy_seconds) const;
    // Without vsync: waits until this frame's deadline and returns the time then (at once when late or
    // when nothing is scheduled yet). With vsync: returns at once.
    double wait();
    // The frame reached the screen at `when`: the next deadline follows one interval after this frame's
    // (a frame late by more than one interval starts the schedule afresh instead of rushing to catch up).
    void presented(double when);
    // Forgets the schedule (after a pause): the next frame presents when ready.
    void restart() { m_deadline = m_swap_start = -1.0; }
    double next_deadline() const { return m_deadline; }

private:
    Clock m_clock;
    double m_interval = 0.0;
    bool m_vsync = false;
    double m_deadline = -1.0;  // when the next frame's swap is due; < 0: none yet
    double m_swap_start = -1.0;  // when the last wait() returned
};

}  // namespace engine
