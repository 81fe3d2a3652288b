// The desktop output across an app pause and with the frame's presentation lead, on a simulated device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/desktop/audio/mixer.h"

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
    // The sound goes on from where it fell silent (the frames the pause's fade-out played are not heard again).
    long last_before = -1;
    for (std::size_t i = 0; i < back_from; ++i) last_before = std::max(last_before, ramp_frame_at(device, i));
    EXPECT_EQ(ramp_frame_at(device, first), last_before + 1);
    // And the clock runs on from where it froze: still 2 s of song behind where it would be without the pause.
    EXPECT_GT(song->position(), held_at);
    EXPECT_LT(song->position(), held_at + 0.3);
}

// Device frame heard at `t`, from the callbacks' times (as the output's own clock counts it).
double heard_device_frame(const SimulatedDevice& device, double t, double latency) {
    const auto& times = device.callback_times;
    const auto after = std::upper_bound(times.begin(), times.end(), t);
    if (after == times.begin()) return -1.0;
    const auto k = static_cast<std::size_t>(after - times.begin() - 1);
    const double since = std::min((t - times[k]) * k_rate, static_cast<double>(k_buffer));
    return static_cast<double>(k * k_buffer) + since - latency * k_rate;
}

TEST(AppPauseAudio, APauseFadesOutAndTheResumeFadesInPlayingNothingTwiceOnAnExactClock) {
    const struct {
        const char* name;
        double latency;
        bool app_pause;  // else the game pauses the voice (the Escape pause)
        // The game's player then seeks the paused voice to the moment it simulated, this far from the held one.
        bool seeks;
        double seek_by;
    } cases[] = {
        {"app pause, no latency", 0.0, true, false, 0.0},
        {"app pause, 20 ms", 0.02, true, false, 0.0},
        {"game pause, 20 ms", 0.02, false, false, 0.0},
        {"game pause, 60 ms, seek to the moment held", 0.06, false, true, 0.0},
        {"game pause, 20 ms, seek to 5 ms before it", 0.02, false, true, -0.005},
    };
    const double fade_frames = engine::Mixer::k_fade_seconds * k_rate;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatedDevice device({c.latency});
        auto song = device.output.create_voice();
        song->set_clip(ramp_clip(5.0));
        song->play();
        std::vector<std::pair<double, double>> readings;  // (time, position) while the sound runs
        const auto read = [&](double t) { readings.emplace_back(t, song->position()); };
        device.run(1.0, read);
        const std::size_t pause_frame = device.frames_played();
        c.app_pause ? device.output.set_app_paused(true) : song->pause();
        if (c.seeks) song->seek(song->position() + c.seek_by);
        const double held = song->position();
        bool frozen = true;
        device.run(1.0, [&](double) { frozen = frozen && song->position() == held; });
        EXPECT_TRUE(frozen);
        c.app_pause ? device.output.set_app_paused(false) : song->resume();
        EXPECT_EQ(song->position(), held);
        device.run(0.6, read);

        // Every clip frame is heard once, in order: none twice, none skipped.
        long previous = -1;
        int out_of_order = 0;
        for (std::size_t i = 0; i < device.frames_played(); ++i) {
            const long f = ramp_frame_at(device, i);
            if (f < 0) continue;
            if (previous >= 0 && f != previous + 1) ++out_of_order;
            previous = f;
        }
        EXPECT_EQ(out_of_order, 0);

        // A fade, not a step: past the song's start the gain (the right channel) moves by no more than one
        // fade's step per frame, and is between silent and full for about one fade each way.
        float steepest = 0.0f;
        int fading = 0;
        for (std::size_t i = pause_frame - k_buffer; i < device.frames_played(); ++i) {
            const float right = device.played[2 * i + 1];
            steepest = std::max(steepest, std::abs(right - device.played[2 * i - 1]));
            if (right > 0.0f && right < 0.5f - 1e-6f) ++fading;
        }
        EXPECT_LE(steepest, 0.5f / fade_frames * 1.01f);
        EXPECT_NEAR(fading, 2.0 * fade_frames, 4.0);

        // The clock reads the clip frame being heard, before the pause and after it.
        int off = 0;
        for (const auto& [t, position] : readings) {
            const double h = heard_device_frame(device, t, c.latency);
            if (h < 1.0) continue;
            const long heard = ramp_frame_at(device, static_cast<std::size_t>(h));
            if (heard < 0) continue;  // the resumed epoch's silent start, which the clock counts as heard
            if (std::abs(static_cast<double>(heard) - position * k_rate) > 1.5) ++off;
        }
        EXPECT_EQ(off, 0);
    }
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
