// Beats snapped to their notes, strong off-beat notes where there is room, and nothing closer than a hop can go.
#include "beatmap/hop_map.h"

#include <algorithm>
#include <cmath>

namespace beatmap {

const Onset* nearest_onset(const std::vector<Onset>& onsets, double time, double window) {
    auto it = std::lower_bound(onsets.begin(), onsets.end(), time,
                               [](const Onset& o, double t) { return o.time < t; });
    const Onset* best = nullptr;
    for (auto c : {it, it == onsets.begin() ? onsets.end() : std::prev(it)}) {
        if (c == onsets.end()) continue;
        const double d = std::abs(c->time - time);
        if (d <= window && (!best || d < std::abs(best->time - time))) best = &*c;
    }
    return best;
}

std::vector<double> make_hops(const std::vector<double>& beats, const std::vector<Onset>& onsets,
                              const HopRules& rules) {
    // Beats, each moved onto its note; a beat on no note is a rest and gets no hop. Thin beats that come faster
    // than a hop can follow: keep one, skip those too close after it.
    std::vector<const Onset*> on_beat;
    for (double b : beats) {
        const Onset* o = nearest_onset(onsets, b, rules.snap_window);
        if (!o || o->time < rules.first_hop_at_least) continue;
        if (on_beat.empty() || o->time - on_beat.back()->time >= rules.min_gap) on_beat.push_back(o);
    }
    std::vector<double> hops;
    for (const Onset* o : on_beat) hops.push_back(o->time);
    if (hops.empty()) return hops;

    // Accents between two beat hops: a strong note louder than both beats around it (a syncopation the player
    // hears as a push), where both gaps stay playable; at most one per gap, so the beat stays the backbone of
    // the track and the hop rate stays the beat's at any tempo.
    std::vector<double> added;
    std::size_t j = 0;
    for (std::size_t i = 0; i + 1 < hops.size(); ++i) {
        const double a = hops[i], b = hops[i + 1];
        const float beats_around = std::max(on_beat[i]->strength, on_beat[i + 1]->strength);
        const Onset* best = nullptr;
        while (j < onsets.size() && onsets[j].time <= a) ++j;
        for (std::size_t k = j; k < onsets.size() && onsets[k].time < b; ++k) {
            const Onset& o = onsets[k];
            if (o.strength < rules.offbeat_strength || o.strength <= beats_around) continue;
            if (o.time - a < rules.min_gap || b - o.time < rules.min_gap) continue;
            if (!best || o.strength > best->strength) best = &o;
        }
        if (best) added.push_back(best->time);
    }
    hops.insert(hops.end(), added.begin(), added.end());
    std::sort(hops.begin(), hops.end());
    return hops;
}

}  // namespace beatmap
