// The hop map: which heard notes the ball lands on, from the tracked beats and the onsets between them.
#pragma once

#include <vector>

#include "beatmap/beat_tracker.h"

namespace beatmap {

struct HopRules {
    // Never two hops closer than this: the shipped songs' smallest gap (0.258 s), rounded up.
    double min_gap = 0.26;
    // The first hop is timed from the start tap (the song starts with the tap): it lands on the first beat that
    // leaves the player at least this long to see the ball take off, as the shipped songs do.
    double first_hop_at_least = 1.0;
    // A beat hop lands on the onset nearest its beat, if one is this close; a beat without one is left out.
    double snap_window = 0.05;
    // An onset between beats becomes a hop when it is at least this strong (1 = an ordinary note) and stronger
    // than the beats on either side.
    float offbeat_strength = 1.6f;
};

// Hops in seconds, ascending, every one on a detected onset.
std::vector<double> make_hops(const std::vector<double>& beats, const std::vector<Onset>& onsets,
                              const HopRules& rules = {});

// The onset nearest to `time` within `window` seconds, or null.
const Onset* nearest_onset(const std::vector<Onset>& onsets, double time, double window);

}  // namespace beatmap
