// F-measure and nearest-onset distances for the evaluation of the beat map maker.
#include "beatmap/evaluation.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace beatmap {

// Scores detected beats against known ones by F-measure, and measures how far times lie from their
// nearest reference time. The section score cuts both lists at the section starts and hands each
// pair to the level search, which rewrites the reference at other metrical levels and keeps the
// best result of the matching walk. Nothing is kept between calls. The lists of times must ascend,
// since the walk and the binary search rely on that order without checking it.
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
    // Both shares are zero when nothing matched, and the test then avoids 0/0 and leaves f at 0.
    // With 3 matches among 4 detected and 6 reference beats, 0.75 and 0.5 give 0.6.
    if (s.precision + s.recall > 0) s.f = 2 * s.precision * s.recall / (s.precision + s.recall);
    return s;
}

std::vector<double> at_level(const std::vector<double>& reference, double level, int phase) {
    std::vector<double> out;
    if (level > 1.5) {
        for (std::size_t i = 0; i < reference.size(); ++i) {
            out.push_back(reference[i]);
            // The last beat has no successor, so n beats become 2n - 1.
            if (i + 1 < reference.size()) out.push_back(0.5 * (reference[i] + reference[i + 1]));
        }
        return out;
    }
    // Rounding keeps level 1/3 at a step of 3 even if the division lands just below it.
    const auto every = static_cast<std::size_t>(std::lround(1.0 / level));
    for (std::size_t i = static_cast<std::size_t>(phase); i < reference.size(); i += every) out.push_back(reference[i]);
    return out;
}

LevelScore best_level_f(const std::vector<double>& detected, const std::vector<double>& reference, double window) {
    LevelScore best{f_measure(detected, reference, window), 1.0};
    const struct {
        double level;
        int phases;
    } others[] = {{2.0, 1}, {0.5, 2}, {1.0 / 3.0, 3}};
    for (const auto& o : others)
        for (int phase = 0; phase < o.phases; ++phase) {
            const BeatScore s = f_measure(detected, at_level(reference, o.level, phase), window);
            // Strictly greater, so on a tie the earlier candidate stays, with level 1 first of
            // all.
            if (s.f > best.score.f) best = {s, o.level};
        }
    return best;
}

double sectioned_f(const std::vector<double>& detected, const std::vector<double>& reference,
                   const std::vector<double>& starts, double window) {
    // A section's beats reach from its start (less half the window, so its first beat counts) to the next's.
    auto inside = [&](const std::vector<double>& times, std::size_t k) {
        // With a start at 10 s and a window of 0.07, a beat at 9.97 already belongs to the new
        // section.
        const double from = k == 0 ? -1e300 : starts[k] - window / 2;
        const double to = k + 1 < starts.size() ? starts[k + 1] - window / 2 : 1e300;
        std::vector<double> out;
        for (double t : times)
            if (t >= from && t < to) out.push_back(t);
        return out;
    };
    double sum = 0.0;
    std::size_t weight = 0;
    for (std::size_t k = 0; k < std::max<std::size_t>(1, starts.size()); ++k) {
        const std::vector<double> ref = starts.empty() ? reference : inside(reference, k);
        if (ref.empty()) continue;
        // Each section picks its own level, but its weight is its original beat count: 1.0 over 30
        // beats and 0.5 over 10 give 0.875.
        sum += best_level_f(starts.empty() ? detected : inside(detected, k), ref, window).score.f * ref.size();
        weight += ref.size();
    }
    return weight ? sum / weight : 0.0;
}

std::vector<double> distances_to_nearest(const std::vector<double>& times, const std::vector<double>& reference) {
    std::vector<double> out;
    out.reserve(times.size());
    for (double t : times) {
        auto it = std::lower_bound(reference.begin(), reference.end(), t);
        // Stays infinite when the reference is empty.
        double d = std::numeric_limits<double>::infinity();
        if (it != reference.end()) d = std::min(d, *it - t);
        if (it != reference.begin()) d = std::min(d, t - *std::prev(it));
        out.push_back(d);
    }
    return out;
}

}  // namespace beatmap
