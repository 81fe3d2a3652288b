// Frame time, game time and its scale, the target frame rate and the frame count.
#pragma once

namespace engine {

// Frame times are summed in double, but waits and delays are given as floats (0.1f is not 0.1): a deadline
// within a microsecond of the frame's time counts as reached.
inline constexpr double k_time_epsilon = 1e-6;
// Tweens end exactly when their time is up (the sums are double); only rounding of those sums is forgiven.
inline constexpr double k_tween_epsilon = 1e-9;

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
    // After a frame was presented: when it reached the screen minus the moment its world (and song clock)
    // was taken at, seconds. 0 headless, where a frame is its moment.
    double shown_lag = 0.0;
    // How much later than its presentation the player sees a frame (their visual offset, seconds): a window
    // takes each frame's moment that much later. Set by the game from the player's settings.
    double visual_offset = 0.0;
    // How far the song clock runs ahead of what is really heard, seconds. Known only where the sound card is
    // simulated (headless, with a simulated latency); 0 elsewhere, where it is measured from outside.
    double clock_lead = 0.0;
};

}  // namespace engine
