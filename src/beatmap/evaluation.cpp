// F-measure and nearest-onset distances for the evaluation of the beat map maker.
#include "beatmap/evaluation.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace beatmap {

BeatScore f_measure(const std::vector<double>& detected, const std::vector<double>& reference, double window) {
    BeatScore s;
    // Both lists ascend and the window is far shorter than a beat, so a greedy walk finds the best matching.
    std::size_t i = 0, j = 0;
    while (i < detected.size() && j < reference.size()) {
        const double d = detected[i] - reference[j];
        if (std::abs(d) <= window) {
            ++s.matched;
            ++i;
            ++j;
        } else if (d < 0) {
            ++i;
        } else {
            ++j;
        }
    }
    if (!detected.empty()) s.precision = double(s.matched) / double(detected.size());
    if (!reference.empty()) s.recall = double(s.matched) / double(reference.size());
    if (s.precision + s.recall > 0) s.f = 2 * s.precision * s.recall / (s.precision + s.recall);
    return s;
}

std::vector<double> distances_to_nearest(const std::vector<double>& times, const std::vector<double>& reference) {
    std::vector<double> out;
    out.reserve(times.size());
    for (double t : times) {
        auto it = std::lower_bound(reference.begin(), reference.end(), t);
        double d = std::numeric_limits<double>::infinity();
        if (it != reference.end()) d = std::min(d, *it - t);
        if (it != reference.begin()) d = std::min(d, t - *std::prev(it));
        out.push_back(d);
    }
    return out;
}

}  // namespace beatmap
