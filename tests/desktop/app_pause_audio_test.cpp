// The desktop output across an app pause and with the frame's presentation lead, on a simulated device.
#include <gtest/gtest.h>

#include <cmath>

#include "simulated_device.h"

namespace {

using namespace desktop_test;

// Index of the first frame from `from` on whose left channel is not silent.
std::size_t first_sounding(const SimulatedDevice& device, std::size_t from) {
    for (std::size_t i = from; i < device.frames_played(); ++i)
        if (device.played[2 * i + 1] != 0.0f) return i;
    return device.frames_played();
}

TEST(AppPauseAudio, TheSongFallsSilentAndContinuesFromTheSampleWhereItStopped) {
    SimulatedDevice device({0.02});
    auto song = device.output.create_voice();
    song->set_clip(ramp_clip(5.0));
    song->play();
    device.run(1.0);
    device.output.set_app_paused(true);
    const double held_at = song->position();
    EXPECT_TRUE(song->is_playing()) << "held by the app, not stopped by the game";
    const std::size_t paused_from = device.frames_played() + 2 * k_buffer;  // what was queued may still play
    device.run(2.0);
    EXPECT_EQ(song->position(), held_at);
    EXPECT_EQ(first_sounding(device, paused_from), device.frames_played()) << "silent while away";

    const std::size_t back_from = device.frames_played();
    device.output.set_app_paused(false);
    EXPECT_TRUE(device.output.resuming());
    device.run(0.3);
    EXPECT_FALSE(device.output.resuming()) << "the held song has been heard again";
    const std::size_t first = first_sounding(device, back_from);
    ASSERT_LT(first, device.frames_played());
    // The first frame heard after the pause is the one due at the held position.
    EXPECT_NEAR(static_cast<double>(ramp_frame(device.left(first))), held_at * k_rate, 1.0);
    // And the clock runs on from there: still 2 s of song behind where it would be without the pause.
    EXPECT_GT(song->position(), held_at);
    EXPECT_LT(song->position(), held_at + 0.3);
}

TEST(AppPauseAudio, AVoiceTheGameStopsWhileAwayStaysStopped) {
    SimulatedDevice device;
    auto song = device.output.create_voice();
    song->set_clip(ramp_clip(5.0));
    song->play();
    device.run(0.5);
    device.output.set_app_paused(true);
    song->stop();
    device.output.set_app_paused(false);
    device.run(0.3);
    EXPECT_FALSE(song->is_playing());
    EXPECT_EQ(song->position(), 0.0);
}

TEST(FrameMoment, ALeadReadsThePositionTheListenerHearsThatMuchLaterWhateverTheLatency) {
    for (double latency : {0.0, 0.035, 0.1}) {
        SCOPED_TRACE(latency);
        SimulatedDevice device({latency});
        auto song = device.output.create_voice();
        song->set_clip(ramp_clip(5.0));
        song->play();
        device.run(1.0);
        constexpr double k_lead = 0.0125;
        device.output.set_frame_lead(k_lead);
        device.output.advance(0.0);
        const double ahead = song->position();
        device.output.set_frame_lead(0.0);
        device.run(k_lead, {}, k_lead / 50.0);
        EXPECT_NEAR(ahead, song->position(), 2e-5);
        // Taking the lead away never sends the clock back.
        device.output.set_frame_lead(0.0125);
        device.output.advance(0.0);
        const double with_lead = song->position();
        device.output.set_frame_lead(0.0);
        device.output.advance(0.0);
        EXPECT_GE(song->position(), with_lead);
    }
}

}  // namespace
