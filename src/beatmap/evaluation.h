// Measures of a beat tracker against known beats: F-measure in a tolerance window, distances to onsets.
#pragma once

#include <vector>

namespace beatmap {

struct BeatScore {
    double f = 0.0, precision = 0.0, recall = 0.0;
    int matched = 0;
};

// One-to-one matching of detected to reference beats, each pair within `window` seconds (the usual +-70 ms).
BeatScore f_measure(const std::vector<double>& detected, const std::vector<double>& reference,
                    double window = 0.07);

// For every time, the distance to the nearest reference time (seconds); `reference` ascending.
std::vector<double> distances_to_nearest(const std::vector<double>& times, const std::vector<double>& reference);

}  // namespace beatmap
