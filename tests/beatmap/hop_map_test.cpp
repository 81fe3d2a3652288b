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

TEST(HopMap, NoHopBeforeTheBallHasRoomForItsFirst) {
    const auto beats = grid(0.3, 0.5, 8);
    const auto hops = beatmap::make_hops(beats, onsets_at(beats));
    ASSERT_FALSE(hops.empty());
    EXPECT_DOUBLE_EQ(hops.front(), 1.8);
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
