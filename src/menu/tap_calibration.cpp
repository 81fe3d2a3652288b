// Calibration maths: nearest-click deviations and a median that outliers cannot move.
#include "menu/tap_calibration.h"

#include <algorithm>
#include <cmath>

namespace {

// Sorts its own copy, so the caller's order is kept. Needs at least one value; robust_median
// checks the counts before each call.
double median_of(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

}  // namespace

void TapCalibration::add_tap(double clock_seconds) { m_deviations.push_back(deviation(clock_seconds, m_period)); }

double TapCalibration::deviation(double clock_seconds, double period) {
    if (period <= 0.0) return 0.0;
    // Adding 0.5 before the floor rounds to the nearest click, halves going up: with a period of
    // 0.5, a tap at 1.27 belongs to click 3 (1.5) and gives -0.23.
    return clock_seconds - std::floor(clock_seconds / period + 0.5) * period;
}

std::optional<double> TapCalibration::robust_median(std::vector<double> values) {
    if (static_cast<int>(values.size()) < k_min_kept) return std::nullopt;
    const double centre = median_of(values);
    std::vector<double> spread;
    spread.reserve(values.size());
    for (double v : values) spread.push_back(std::abs(v - centre));
    // 1.4826 × the median absolute deviation estimates one standard deviation of normal jitter.
    const double sigma = 1.4826 * median_of(spread);
    if (sigma > k_max_spread) return std::nullopt;
    // A tight group with a sigma of 0.004 would drop taps beyond 0.012; the floor widens that to
    // 0.030.
    const double limit = std::max(k_outlier_floor, 3.0 * sigma);
    std::vector<double> kept;
    for (double v : values)
        if (std::abs(v - centre) <= limit) kept.push_back(v);
    // Of seven taps, three far off leave four, so the result is empty.
    if (static_cast<int>(kept.size()) < k_min_kept || kept.size() * 2 < values.size()) return std::nullopt;
    return median_of(kept);
}
