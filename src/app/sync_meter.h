// How close a run comes to its song: the ball's own touchdowns against their beats as heard, and each
// landing as the frames show it against the beat heard. The autoplayer reports both in its summary.
#pragma once

#include <optional>
#include <vector>

#include "gameplay/ball_controll.h"
#include "engine/core/handle.h"

namespace engine {
class World;
}

class SyncMeter {
public:
    // Absolute errors in milliseconds: the largest and the mean.
    struct Figure {
        double max_ms = 0.0;
        double mean_ms = 0.0;
        double signed_mean_ms = 0.0;  // late positive: a steady bias shows here
        int count = 0;
        void add(double error_ms);

    private:
        double m_sum = 0.0;
        double m_signed_sum = 0.0;
    };

    SyncMeter() = default;
    ~SyncMeter();
    SyncMeter(const SyncMeter&) = delete;
    SyncMeter& operator=(const SyncMeter&) = delete;

    // Once per frame, after it ran and was presented: listens to the ball (from its first frame on) and books
    // the touchdowns of the frame: each against its beat as heard, and as seen (its song time moved by how
    // late the frames around it were seen after their moment, see Time::shown_lag).
    void after_frame(engine::World& world);

    // Touchdowns on a tile (a missed tile is no landing).
    int landings() const { return m_landings; }
    // Every landing but the first hop after a start tap, which is timed from the tap by design.
    const Figure& touchdown() const { return m_touchdown; }
    const Figure& shown() const { return m_shown; }
    // The run's first landing seen against its beat, signed (milliseconds); empty before it.
    std::optional<double> first_hop_ms() const { return m_first_hop_ms; }

private:
    void attach(Ball_Controll* ball);

    engine::Handle<Ball_Controll> m_ball;
    std::vector<Ball_Controll::Touchdown> m_frame_touchdowns;
    bool m_next_is_first = true;  // the next touchdown ends a hop timed from a tap
    bool m_was_playing = false;
    int m_landings = 0;
    Figure m_touchdown;
    Figure m_shown;
    std::optional<double> m_first_hop_ms;
};
