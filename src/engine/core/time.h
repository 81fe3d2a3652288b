// Frame time, game time and its scale, the target frame rate and the frame count.
#pragma once

namespace engine {

// Frame times are floats summed into doubles: deadlines within a microsecond count as reached.
inline constexpr double k_time_epsilon = 1e-6;

struct Time {
    float delta_time = 0.0f;           // seconds of game time this frame (scaled)
    float unscaled_delta_time = 0.0f;  // seconds of real (or fixed-step) time this frame
    double time = 0.0;                 // game time since start, seconds
    double unscaled_time = 0.0;
    float time_scale = 1.0f;
    int target_frame_rate = 60;
    long long frame_count = 0;
    // Inside a tween's completion callback: how long ago (seconds) that tween actually ended within this
    // frame. Audio players subtract it, so a hop started from a completion is timed from the exact moment.
    double moment_lag = 0.0;
};

}  // namespace engine
