// The calibration maths: taps with jitter and outliers around a known offset give that offset back, for a
// table of latencies; too few or too scattered taps give none.
#include <gtest/gtest.h>

#include <random>

#include "menu/tap_calibration.h"

namespace {

constexpr double k_period = 0.6;

TEST(TapCalibration, FindsTheLatencyThroughJitterAndOutliers) {
    struct Case {
        const char* name;
        double latency;  // how late the taps come after the clicks
        double jitter;   // standard deviation of each tap
        int outliers;    // taps far off (a missed click, a double tap)
    };
    const Case cases[] = {
        {"on the click, steady", 0.000, 0.000, 0},
        {"40 ms, human jitter", 0.040, 0.012, 0},
        {"40 ms, jitter and four stray taps", 0.040, 0.012, 4},
        {"150 ms, jitter and strays", 0.150, 0.010, 4},
        {"250 ms, near half a period", 0.250, 0.008, 2},
        {"early by 30 ms", -0.030, 0.010, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 random(7);
        std::normal_distribution<double> jitter(0.0, c.jitter);
        TapCalibration taps(k_period);
        for (int beat = 0; beat < 20; ++beat) {
            double at = beat * k_period + c.latency + (c.jitter > 0.0 ? jitter(random) : 0.0);
            // Every fifth tap a stray one, until the case has its outliers: a third of a period off.
            if (beat % 5 == 2 && beat / 5 < c.outliers) at += k_period / 3.0;
            taps.add_tap(at);
        }
        const auto found = taps.offset();
        ASSERT_TRUE(found.has_value());
        // The median of 16 or more taps with this jitter: well within a few milliseconds.
        EXPECT_NEAR(*found, c.latency, c.jitter > 0.0 ? 0.006 : 1e-9);
    }
}

TEST(TapCalibration, TapsAreMatchedToTheNearestClickAcrossLaps) {
    // A tap just before a click counts as early, not as a period late, however far into the track it is.
    EXPECT_NEAR(TapCalibration::deviation(4.79, k_period), -0.01, 1e-9);
    EXPECT_NEAR(TapCalibration::deviation(0.01, k_period), 0.01, 1e-9);
    EXPECT_NEAR(TapCalibration::deviation(100 * k_period + 0.29, k_period), 0.29, 1e-9);
    EXPECT_NEAR(TapCalibration::deviation(-0.02, k_period), -0.02, 1e-9);
}

TEST(TapCalibration, GivesNothingWhenTooFewTapsAgree) {
    // Too few taps at all.
    EXPECT_FALSE(TapCalibration::robust_median({0.04, 0.04, 0.04, 0.04}).has_value());
    // Taps all over the period: no crowd to take the median of.
    std::vector<double> scattered;
    for (int i = 0; i < 20; ++i) scattered.push_back(-0.29 + 0.03 * i);
    EXPECT_FALSE(TapCalibration::robust_median(scattered).has_value());
    // Eight of twenty taps far off on both sides: the crowd of twelve still wins.
    std::vector<double> split(12, 0.05);
    for (int i = 0; i < 4; ++i) split.push_back(0.25), split.push_back(-0.25);
    ASSERT_TRUE(TapCalibration::robust_median(split).has_value());
    EXPECT_NEAR(*TapCalibration::robust_median(split), 0.05, 1e-9);
}

}  // namespace
