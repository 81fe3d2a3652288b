// The pacing rule (who sets the pace) and the pacer on a fake clock whose sleeps overshoot like real ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/frame_pacing.h"

namespace {

// A clock that only moves when the pacer sleeps or spins (each reading costs a few microseconds), or when
// a frame's work is simulated. Sleeps overshoot by `overshoot` seconds.
struct FakeClock {
    double t = 100.0;
    double overshoot = 0.0008;
    int sleeps = 0;
    engine::FramePacer::Clock clock() {
        return {[this] { return t += 2e-6; }, [this](double s) {
                    ++sleeps;
                    t += s + overshoot;
                }};
    }
};

TEST(PacingRule, TheDisplaySetsThePaceOnlyWithVsyncInEffect) {
    struct Case {
        const char* name;
        int target;
        bool vsync;
        double display_hz;
        double interval;
    } cases[] = {
        {"headless / vsync off: the target rate", 50, false, 60.0, 1.0 / 50.0},
        {"vsync on: the display's refresh", 50, true, 144.0, 1.0 / 144.0},
        {"vsync on, refresh unknown: the target rate", 50, true, 0.0, 1.0 / 50.0},
        {"no target and no vsync: unpaced", 0, false, 60.0, 0.0},
        {"no target but vsync: the display", 0, true, 60.0, 1.0 / 60.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(engine::frame_interval(c.target, c.vsync, c.display_hz), c.interval);
    }
}

// Frames of `work` seconds each, paced: returns the presentation times.
std::vector<double> run_frames(engine::FramePacer& pacer, FakeClock& fake, int frames, double work,
                               double swap = 0.0) {
    std::vector<double> shown;
    for (int i = 0; i < frames; ++i) {
        fake.t += work;
        pacer.wait();
        fake.t += swap;
        shown.push_back(fake.t);
        pacer.presented(fake.t);
    }
    return shown;
}

TEST(FramePacer, WithoutVsyncHoldsTheTargetRateToWithinMicrosecondsDespiteOvershootingSleeps) {
    FakeClock fake;
    engine::FramePacer pacer(fake.clock());
    pacer.set_rule(60, false, 144.0);
    ASSERT_TRUE(pacer.waits());
    std::vector<double> shown = run_frames(pacer, fake, 120, 0.004, 0.001);
    for (std::size_t i = 1; i < shown.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(shown[i] - shown[i - 1], 1.0 / 60.0, 2e-5);
    }
    EXPECT_GT(fake.sleeps, 100);  // it slept most of each wait rather than spinning it all
}

TEST(FramePacer, AFrameLateByLessThanAnIntervalKeepsTheScheduleAndOneLateByMoreStartsAfresh) {
    FakeClock fake;
    engine::FramePacer pacer(fake.clock());
    pacer.set_rule(50, false, 0.0);
    std::vector<double> shown = run_frames(pacer, fake, 3, 0.002);
    const double phase = shown.back();
    // 30 ms of work against a 20 ms interval: presented as soon as ready; the next frame keeps the phase.
    const double late_frame = run_frames(pacer, fake, 1, 0.030)[0];
    const double caught_up = run_frames(pacer, fake, 1, 0.002)[0];
    EXPECT_NEAR(late_frame, phase + 0.030, 1e-4);
    EXPECT_NEAR(caught_up, phase + 0.040, 2e-5);
    FakeClock fresh;
    engine::FramePacer p2(fresh.clock());
    p2.set_rule(50, false, 0.0);
    run_frames(p2, fresh, 2, 0.002);
    fresh.t += 0.5;  // a stall (a dragged window)
    const double late = run_frames(p2, fresh, 1, 0.0)[0];
    const double next = run_frames(p2, fresh, 1, 0.002)[0];
    EXPECT_NEAR(next - late, 0.020, 2e-5) << "no burst of frames to catch up after a stall";
}

TEST(FramePacer, WithVsyncTheSwapWaitsAndThePacerPredictsTheNextRefresh) {
    FakeClock fake;
    engine::FramePacer pacer(fake.clock());
    pacer.set_rule(50, true, 60.0);
    EXPECT_FALSE(pacer.waits());
    const double before = fake.t;
    EXPECT_NEAR(pacer.wait(), before, 1e-5);  // returns at once: the display paces
    EXPECT_EQ(fake.sleeps, 0);
    const double refresh = 1.0 / 60.0;
    pacer.presented(fake.t);
    const double last = fake.t;
    // Ready in time: the next refresh. Ready after it: the one after that.
    EXPECT_NEAR(pacer.expected_presentation(0.005), last + refresh, 1e-5);
    EXPECT_NEAR(pacer.expected_presentation(0.020), last + 2 * refresh, 1e-5);
}

TEST(FramePacer, VsyncUnavailableFallsBackToTheTargetRate) {
    FakeClock fake;
    engine::FramePacer pacer(fake.clock());
    pacer.set_rule(50, true, 60.0);
    pacer.set_rule(50, false, 60.0);  // the swap turned out not to wait
    EXPECT_TRUE(pacer.waits());
    std::vector<double> shown = run_frames(pacer, fake, 10, 0.001);
    for (std::size_t i = 1; i < shown.size(); ++i) EXPECT_NEAR(shown[i] - shown[i - 1], 0.020, 2e-5);
}

TEST(FramePacer, UnpacedFramesNeverWait) {
    FakeClock fake;
    engine::FramePacer pacer(fake.clock());
    pacer.set_rule(0, false, 0.0);
    std::vector<double> shown = run_frames(pacer, fake, 5, 0.001);
    EXPECT_EQ(fake.sleeps, 0);
    EXPECT_NEAR(shown.back() - shown.front(), 0.004, 1e-4);
}

}  // namespace
