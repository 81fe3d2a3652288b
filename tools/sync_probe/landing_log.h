// The ball's landings noted against the frames presented so far, for the outside measure of seen against heard
// (the window benchmark and the window's sync test).
#pragma once

#include <cstddef>
#include <vector>

#include "gameplay/ball_controll.h"
#include "sync_probe.h"

namespace sync_probe {

struct Landing {
    std::size_t first_up;  // index into the presented frames of the frame that computed it: the first going up
    float beat;
};

// Listens after the listener already there (the autoplayer's meter) once the play screen's ball exists. The
// first landing is left out: the first hop is timed from the tap by design. Lives as long as the run's world.
class LandingLog {
public:
    explicit LandingLog(const std::vector<BallFrame>& frames) : m_frames(frames) {}
    LandingLog(const LandingLog&) = delete;
    LandingLog& operator=(const LandingLog&) = delete;

    // Once a frame: joins the ball's touchdown listener as soon as there is one.
    void listen() {
        if (m_listening) return;
        Ball_Controll* ball = Ball_Controll::Find();
        if (!ball || !ball->touchdown_listener) return;
        auto theirs = ball->touchdown_listener;
        ball->touchdown_listener = [this, theirs](const Ball_Controll::Touchdown& t) {
            theirs(t);
            if (t.grounded && !m_first) m_landings.push_back({m_frames.size(), t.beat_time});
            if (t.grounded) m_first = false;
        };
        m_listening = true;
    }
    const std::vector<Landing>& landings() const { return m_landings; }

private:
    const std::vector<BallFrame>& m_frames;
    std::vector<Landing> m_landings;
    bool m_listening = false;
    bool m_first = true;
};

}  // namespace sync_probe
