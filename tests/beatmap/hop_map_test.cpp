// The hop map's rules on small hand-made onset lists, and the F-measure the evaluation relies on.
#include <gtest/gtest.h>

#include "beatmap/evaluation.h"
#include "beatmap/hop_map.h"

namespace {

std::vector<double> grid(double first, double gap, int count) {
    std::vector<double> out;
    for (int i = 0; i < count; ++i) out.push_back(first + gap * i);
    return out;
}

std::vector<beatmap::Onset> onsets_at(const std::vector<double>& times, float strength = 1.0f) {
    std::vector<beatmap::Onset> out;
    for (double t : times) out.push_back({t, strength});
    return out;
}

TEST(HopMap, BeatsFasterThanAHopAreThinnedToEveryOther) {
    const auto beats = grid(2.0, 0.2, 20);  // 300 bpm
    const auto hops = beatmap::make_hops(beats, onsets_at(beats));
    ASSERT_EQ(hops.size(), 10u);
    for (std::size_t i = 1; i < hops.size(); ++i) EXPECT_NEAR(hops[i] - hops[i - 1], 0.4, 1e-9);
}

TEST(HopMap, HopsSnapToTheirNotesAndSkipBeatsWithout) {
    const auto beats = grid(2.0, 0.5, 6);
    // Notes 20 ms after beats 0, 1, 2, 4 and 5; beat 3 is a rest.
    auto notes = onsets_at({2.02, 2.52, 3.02, 4.02, 4.52});
    const auto hops = beatmap::make_hops(beats, notes);
    EXPECT_EQ(hops, (std::vector<double>{2.02, 2.52, 3.02, 4.02, 4.52}));
}

TEST(HopMap, StrongOffBeatNotesJoinOnlyWhereBothGapsArePlayable) {
    const auto beats = grid(2.0, 0.6, 4);  // 100 bpm: 2.0, 2.6, 3.2, 3.8
    auto notes = onsets_at(beats);
    notes.push_back({2.3, 2.0f});   // strong, half-way: 0.3 s either side, added
    notes.push_back({2.75, 2.0f});  // strong, 0.15 s after a beat: too close, left out
    notes.push_back({3.5, 1.0f});   // ordinary strength: left out
    std::sort(notes.begin(), notes.end(), [](const auto& a, const auto& b) { return a.time < b.time; });
    EXPECT_EQ(beatmap::make_hops(beats, notes), (std::vector<double>{2.0, 2.3, 2.6, 3.2, 3.8}));
}

TEST(HopMap, TheFirstHopIsTheFirstBeatThatLeavesASecondAfterTheTap) {
    // A song that starts at once: its beats from 0.3 s on; those before 1 s come too soon after the tap.
    struct Case {
        const char* name;
        double first_beat, gap, first_hop;
    };
    const Case cases[] = {
        {"starts at once", 0.3, 0.5, 1.3},
        {"a beat exactly one second in", 0.0, 0.5, 1.0},
        {"slow, the second beat is the first in time", 0.2, 1.0, 1.2},
        {"starts late", 2.4, 0.5, 2.4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto beats = grid(c.first_beat, c.gap, 8);
        const auto hops = beatmap::make_hops(beats, onsets_at(beats));
        ASSERT_FALSE(hops.empty());
        EXPECT_NEAR(hops.front(), c.first_hop, 1e-9);
    }
}

TEST(FMeasure, CountsOneToOneMatchesInsideTheWindow) {
    const auto reference = grid(1.0, 0.5, 8);
    struct Case {
        const char* name;
        std::vector<double> detected;
        double f;
    };
    const Case cases[] = {
        {"exact", reference, 1.0},
        {"60 ms late", grid(1.06, 0.5, 8), 1.0},
        {"80 ms late", grid(1.08, 0.5, 8), 0.0},
        {"double tempo", grid(1.0, 0.25, 16), 2.0 * (0.5 * 1.0) / 1.5},
        {"half tempo", grid(1.0, 1.0, 4), 2.0 * (1.0 * 0.5) / 1.5},
        {"nothing", {}, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(beatmap::f_measure(c.detected, reference).f, c.f, 1e-9);
    }
}

}  // namespace

TEST(FMeasure, BestMetricalLevelForgivesOctavesButNotTheOffBeat) {
    const auto reference = grid(1.0, 0.5, 12);  // 1.0 .. 6.5
    std::vector<double> offbeat;
    for (std::size_t i = 0; i + 1 < reference.size(); ++i) offbeat.push_back(reference[i] + 0.25);
    struct Case {
        const char* name;
        std::vector<double> detected;
        double f, level;
    };
    const Case cases[] = {
        {"the beat", reference, 1.0, 1.0},
        {"double tempo", grid(1.0, 0.25, 23), 1.0, 2.0},
        {"half tempo, second phase", grid(1.5, 1.0, 6), 1.0, 0.5},
        {"bars of three", grid(2.0, 1.5, 4), 1.0, 1.0 / 3.0},
        {"the off-beat", offbeat, 2.0 * (11.0 / 23.0) / (1.0 + 11.0 / 23.0), 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const beatmap::LevelScore s = beatmap::best_level_f(c.detected, reference);
        EXPECT_NEAR(s.score.f, c.f, 1e-9);
        EXPECT_NEAR(s.level, c.level, 1e-9);
    }
}

TEST(FMeasure, SectionsAreScoredEachAtItsOwnLevel) {
    // 100 bpm for 6 s, then 150 bpm: tracked at the half of the first and right on the second.
    std::vector<double> reference = grid(1.0, 0.6, 10), detected = grid(1.0, 1.2, 5);
    for (double t : grid(7.0, 0.4, 10)) {
        reference.push_back(t);
        detected.push_back(t);
    }
    EXPECT_NEAR(beatmap::sectioned_f(detected, reference, {1.0, 7.0}), 1.0, 1e-9);
    // Unsectioned, the half-tempo part counts against the whole.
    EXPECT_LT(beatmap::sectioned_f(detected, reference, {}), 0.9);
}
