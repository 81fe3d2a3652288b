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

// The reference read at another metrical level: `level` 2 adds the half-beats, 1/2 and 1/3 keep every second or
// third beat starting at beat `phase`.
std::vector<double> at_level(const std::vector<double>& reference, double level, int phase = 0);

struct LevelScore {
    BeatScore score;
    double level = 1.0;  // the reference's level the detected beats match best: 1, 2, 1/2 or 1/3
};

// The F-measure at the metrical level (1, 2, 1/2 or 1/3, any phase) where the detected beats score best.
LevelScore best_level_f(const std::vector<double>& detected, const std::vector<double>& reference,
                        double window = 0.07);

// Best-level F section by section (sections start at `starts`, seconds ascending; the first covers everything
// before the second), averaged with each section weighted by its reference beats.
double sectioned_f(const std::vector<double>& detected, const std::vector<double>& reference,
                   const std::vector<double>& starts, double window = 0.07);

// For every time, the distance to the nearest reference time (seconds); `reference` ascending.
std::vector<double> distances_to_nearest(const std::vector<double>& times, const std::vector<double>& reference);

}  // namespace beatmap
