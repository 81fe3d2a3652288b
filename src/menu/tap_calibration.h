// The player's audio offset from taps along a steady click track: each tap against the click nearest it, the
// taps far from the crowd dropped, the median of the rest.
#pragma once

#include <optional>
#include <vector>

class TapCalibration {
public:
    // Taps kept after the outliers go must be at least this many (and at least half of all taps).
    static constexpr int k_min_kept = 5;
    // A tap more than this far from the median (seconds), and also beyond three robust deviations, is an
    // outlier: a missed click, a double tap.
    static constexpr double k_outlier_floor = 0.030;
    // Taps whose robust spread (one standard deviation's worth) is wider than this followed no beat.
    static constexpr double k_max_spread = 0.050;

    // Clicks at 0, period, 2 period, ... of the clock the taps are read on.
    explicit TapCalibration(double period_seconds) : m_period(period_seconds) {}

    // A tap at `clock_seconds`: its deviation from the nearest click (half a period either way) is kept.
    void add_tap(double clock_seconds);
    int taps() const { return static_cast<int>(m_deviations.size()); }
    const std::vector<double>& deviations() const { return m_deviations; }
    void clear() { m_deviations.clear(); }

    // How late the taps come after the clicks by the clock, seconds: the median once outliers are dropped.
    // Empty while too few taps agree.
    std::optional<double> offset() const { return robust_median(m_deviations); }

    // The deviation of a time from the nearest of the clicks `period` apart, in [-period/2, period/2).
    static double deviation(double clock_seconds, double period);
    // The median of `values` after dropping those far from it (see k_outlier_floor); empty when fewer than
    // k_min_kept (or fewer than half) remain, or when they spread wider than k_max_spread.
    static std::optional<double> robust_median(std::vector<double> values);

private:
    double m_period;
    std::vector<double> m_deviations;
};
