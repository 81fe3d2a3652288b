// The desktop audio clock against synthetic streams: heard frames, monotonic sub-millisecond steps, pause and
// resume exact, the output latency applied, and the position being the frame the device is playing.
#include "engine/desktop/audio/playback_clock.h"

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "simulated_device.h"

namespace {

using namespace desktop_test;

TEST(HeardFrames, CountsFromTheLatestCallbackCappedAtOneBufferMinusLatency) {
    engine::DeviceTick tick;
    tick.frames_before = 1000;
    tick.frames = 1024;
    tick.valid = true;
    tick.time = 1.0;
    const double half_buffer = 512.0 / k_rate;
    struct Case {
        const char* name;
        double now;
        double latency;
        double expected;
    } cases[] = {
        {"at the callback", 1.0, 0.0, 1000.0},
        {"half a buffer later", 1.0 + half_buffer, 0.0, 1512.0},
        {"a late callback holds at the end of the buffer", 1.5, 0.0, 2024.0},
        {"a callback stamped after the reading counts as just begun", 0.9, 0.0, 1000.0},
        {"latency is subtracted", 1.0 + half_buffer, 0.01, 1512.0 - 441.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(engine::heard_frames(tick, {k_rate, c.latency}, c.now), c.expected, 1e-6);
    }
}

TEST(PlaybackClock, PositionIsMonotonicWithSubMillisecondStepsAndFollowsTheIdealClock) {
    // A device like SDL's dummy driver: 0.5 % fast, callbacks a little irregular.
    SimulatedDevice device({.latency_seconds = 0.0, .fast_by = 0.005, .jitter_seconds = 0.0001});
    auto voice = device.output.create_voice();
    voice->set_clip(ramp_clip(4.0));
    device.run(0.1);
    voice->play();

    double previous = 0.0;
    double largest_step = 0.0;
    double largest_step_back = 0.0;
    std::vector<std::pair<double, double>> samples;  // (time, position) once the sound is heard
    device.run(3.0, [&](double now) {
        const double p = voice->position();
        largest_step = std::max(largest_step, p - previous);
        largest_step_back = std::max(largest_step_back, previous - p);
        previous = p;
        if (p > 0.0) samples.emplace_back(now, p);
    });
    EXPECT_EQ(largest_step_back, 0.0);
    EXPECT_LT(largest_step, 0.001);
    EXPECT_GT(previous, 2.9);

    // The ideal clock: the straight line through the callbacks (device frames against their times).
    const std::size_t n = device.callback_times.size();
    double st = 0, sf = 0, stt = 0, stf = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const double t = device.callback_times[k];
        const double f = static_cast<double>(k * k_buffer);
        st += t;
        sf += f;
        stt += t * t;
        stf += t * f;
    }
    const auto count = static_cast<double>(n);
    const double slope = (count * stf - st * sf) / (count * stt - st * st);  // frames a second
    const double offset = (sf - slope * st) / count;
    // Line up the clip's start with the device frame it went out at.
    const double start_frame = [&] {
        for (std::size_t i = 0; i < device.frames_played(); ++i)
            if (device.played[2 * i + 1] != 0.0f) return static_cast<double>(i);
        return 0.0;
    }();
    double jitter = 0.0;
    for (const auto& [t, p] : samples) {
        const double ideal = (offset + slope * t - start_frame) / k_rate;
        if (ideal > 0.0) jitter = std::max(jitter, std::abs(p - ideal));
    }
    EXPECT_LT(jitter, 0.001);
}

TEST(PlaybackClock, PauseFreezesThePositionAndResumeContinuesFromExactlyThere) {
    SimulatedDevice device;
    auto voice = device.output.create_voice();
    voice->set_clip(ramp_clip(3.0));
    voice->play();
    device.run(0.5);

    voice->pause();
    const double paused = voice->position();
    EXPECT_FALSE(voice->is_playing());
    EXPECT_GT(paused, 0.4);
    bool frozen = true;
    device.run(0.3, [&](double) { frozen = frozen && voice->position() == paused; });
    EXPECT_TRUE(frozen);

    const std::size_t resumed_at_frame = device.frames_played();
    voice->resume();
    EXPECT_EQ(voice->position(), paused);
    double previous = paused;
    bool forward = true;
    device.run(0.3, [&](double) {
        const double p = voice->position();
        forward = forward && p >= previous;
        previous = p;
    });
    EXPECT_TRUE(forward);
    EXPECT_NEAR(previous, paused + 0.3, 2 * k_period);

    // The sound picks up right after the last frame the pause's fade-out played: nothing is heard twice.
    std::size_t first = resumed_at_frame;
    while (first < device.frames_played() && device.played[2 * first + 1] == 0.0f) ++first;
    ASSERT_LT(first, device.frames_played());
    long last_before = -1;
    for (std::size_t i = 0; i < resumed_at_frame; ++i) last_before = std::max(last_before, ramp_frame_at(device, i));
    EXPECT_GE(last_before, std::lround(paused * k_rate));
    EXPECT_EQ(ramp_frame_at(device, first), last_before + 1);
}

TEST(PlaybackClock, TheOutputLatencyHoldsThePositionBehindWhatWasHandedOver) {
    const double latency = 0.05;
    SimulatedDevice late({.latency_seconds = latency});
    SimulatedDevice prompt;
    auto late_voice = late.output.create_voice();
    auto prompt_voice = prompt.output.create_voice();
    late_voice->set_clip(ramp_clip(2.0));
    prompt_voice->set_clip(ramp_clip(2.0));
    late_voice->play();
    prompt_voice->play();

    // Until the first frame has had time to come out, the position stays at the start.
    bool held = true;
    late.run(latency, [&](double) { held = held && late_voice->position() == 0.0; });
    EXPECT_TRUE(held);
    prompt.run(latency);
    ASSERT_GT(prompt_voice->position(), 0.0);
    double worst = 0.0;
    late.run(1.0, [&](double) {
        prompt.run(0.00025);
        const double expected = std::max(0.0, prompt_voice->position() - latency);
        worst = std::max(worst, std::abs(late_voice->position() - expected));
    });
    EXPECT_LT(worst, 1e-9);
    EXPECT_GT(late_voice->position(), 0.9);
}

TEST(PlaybackClock, ThePositionIsTheFrameTheDeviceIsPlaying) {
    const double latency = 0.03;
    SimulatedDevice device({.latency_seconds = latency, .jitter_seconds = 0.0002});
    auto voice = device.output.create_voice();
    voice->set_clip(ramp_clip(2.0));
    device.run(0.05);
    voice->play();
    int checked = 0;
    double worst = 0.0;
    device.run(1.5, [&](double now) {
        // What the device plays now went in at the latest callback, `now - callback` ago, less the latency.
        const std::size_t k = device.callback_times.size() - 1;
        const double since = std::min(now - device.callback_times[k], k_period);
        const double heard = static_cast<double>(k * k_buffer) + since * k_rate - latency * k_rate;
        if (heard < 0.0) return;
        const auto frame = static_cast<std::size_t>(heard);
        if (device.played[2 * frame + 1] == 0.0f) return;  // not started yet
        worst = std::max(worst, std::abs(voice->position() * k_rate - ramp_frame(device.left(frame))));
        ++checked;
    });
    EXPECT_GT(checked, 1000);
    EXPECT_LT(worst, 1.0) << "frames apart";
}

TEST(PlaybackClock, SeekingWhilePlayingJumpsAndTheSoundFollows) {
    SimulatedDevice device;
    auto voice = device.output.create_voice();
    voice->set_clip(ramp_clip(3.0));
    voice->play();
    device.run(0.3);
    voice->seek(2.0);
    EXPECT_EQ(voice->position(), 2.0);
    EXPECT_TRUE(voice->is_playing());
    const std::size_t from = device.frames_played();
    double previous = 2.0;
    bool forward = true;
    device.run(0.2, [&](double) {
        const double p = voice->position();
        forward = forward && p >= previous;
        previous = p;
    });
    EXPECT_TRUE(forward);
    EXPECT_NEAR(previous, 2.2, 2 * k_period);
    std::size_t first = from;
    while (first < device.frames_played() && ramp_frame(device.left(first)) < 88200 - 44100) ++first;
    ASSERT_LT(first, device.frames_played());
    EXPECT_EQ(ramp_frame(device.left(first)), 88200);
}

}  // namespace

namespace {

// The player's audio offset on a real output: the position is what is heard that much later, at once, on top
// of the device's own latency, and the output says what it allows for.
TEST(PlaybackClock, ThePlayersOffsetMovesThePositionBackByItself) {
    SimulatedDevice device({.latency_seconds = 0.02});
    auto voice = device.output.create_voice();
    voice->set_clip(ramp_clip(4.0));
    voice->play();
    device.run(1.0);
    device.output.advance(0.0);
    const double without = voice->position();
    device.output.set_audio_offset(0.04);
    device.output.advance(0.0);
    EXPECT_NEAR(without - voice->position(), 0.04, 1e-3);
    EXPECT_NEAR(device.output.latency().total(), 0.06, 1e-12);
    EXPECT_NEAR(device.output.latency().device_seconds, 0.02, 1e-12);
    // A negative offset never makes the clock run ahead of what the device was handed.
    device.output.set_audio_offset(-0.5);
    EXPECT_EQ(device.output.latency().total(), 0.0);
}

}  // namespace
