// The sound card's pace from its callbacks' times: a card slower or faster than the steady clock, a driver
// whose sleeps round the buffer down, a stall, and a clock gone wrong.
#include "engine/desktop/audio/device_pace.h"

#include <gtest/gtest.h>

namespace {

constexpr int k_rate = 44100;
constexpr int k_buffer = 1024;

// Callbacks of `k_buffer` frames every `period` seconds (plus `jitter` on every other one) for `seconds`.
engine::DevicePace paced(double period, double seconds, double jitter = 0.0) {
    engine::DevicePace pace(k_rate);
    std::int64_t frames = 0;
    for (int i = 0; i * period <= seconds; ++i, frames += k_buffer)
        pace.callback(10.0 + i * period + (i % 2 ? jitter : 0.0), frames);
    return pace;
}

TEST(DevicePace, IsTheFramesHandedOverPerSecondOfTheCallbacks) {
    const double buffer = static_cast<double>(k_buffer) / k_rate;
    struct Case {
        const char* name;
        double period;
        double seconds;
        double jitter;
        double expected;
    } cases[] = {
        {"a card on time", buffer, 5.0, 0.0, 1.0},
        {"a callback half a millisecond late every other time", buffer, 5.0, 0.0005, 1.0},
        {"a driver sleeping 0.3 ms too long each buffer", buffer + 0.0003, 5.0, 0.0, buffer / (buffer + 0.0003)},
        {"a driver sleeping whole milliseconds, 23 for 23.2", 0.023, 5.0, 0.0, buffer / 0.023},
        {"too short a window to tell", buffer + 0.0003, 1.5, 0.0, 1.0},
        {"a clock far off is held to the limit", buffer * 1.2, 5.0, 0.0, 1.0 - engine::DevicePace::k_max_deviation},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(paced(c.period, c.seconds, c.jitter).ratio(), c.expected, 2e-4);
    }
}

TEST(DevicePace, AStalledCardStartsTheMeasurementAgain) {
    const double slow = static_cast<double>(k_buffer) / k_rate + 0.0003;
    engine::DevicePace pace(k_rate);
    std::int64_t frames = 0;
    double t = 0.0;
    for (; t < 5.0; t += slow, frames += k_buffer) pace.callback(t, frames);
    ASSERT_LT(pace.ratio(), 0.99);
    // A second without callbacks is no pace of the card's: until a new window is measured, 1.
    t += 1.0;
    for (double until = t + 1.5; t < until; t += slow, frames += k_buffer) pace.callback(t, frames);
    EXPECT_DOUBLE_EQ(pace.ratio(), 1.0);
    for (double until = t + 1.0; t < until; t += slow, frames += k_buffer) pace.callback(t, frames);
    EXPECT_NEAR(pace.ratio(), 0.987, 1e-3);
}

}  // namespace
