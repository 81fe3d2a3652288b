// Onsets of hand-made envelopes: a note is timed where its rise begins, a soft attack as much as a click, and
// only a rise that is heard is a note.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "beatmap/beat_tracker.h"

namespace {

// An envelope at 100 frames a second: a click every half second, and at frame `at` one note whose rise has the
// given shape (its strength per frame from the start of the rise).
beatmap::OnsetEnvelope envelope_with(std::size_t at, const std::vector<float>& rise) {
    beatmap::OnsetEnvelope env;
    env.frame_rate = 100.0;
    env.strength.assign(1000, 0.0f);
    env.level_db.assign(1000, -20.0f);
    for (std::size_t t = 20; t < 1000; t += 50)
        if (t + 25 < at || t > at + 25) env.strength[t] = 4.0f;
    for (std::size_t i = 0; i < rise.size(); ++i) env.strength[at + i] = rise[i];
    return env;
}

TEST(Onsets, ANoteIsTimedWhereItsRiseBegins) {
    struct Case {
        const char* name;
        std::vector<float> rise;
        double start;  // seconds
    };
    const Case cases[] = {
        {"a click", {4.0f}, 5.0},
        {"a soft attack, loudest 40 ms in", {2.5f, 3.0f, 3.5f, 3.8f, 4.0f, 1.0f}, 5.0},
        {"a quiet lead-in before a sharp attack is not its start", {0.5f, 0.5f, 4.0f}, 5.02},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto onsets = beatmap::find_onsets(envelope_with(500, c.rise));
        const auto it = std::find_if(onsets.begin(), onsets.end(),
                                     [](const beatmap::Onset& o) { return o.time > 4.8 && o.time < 5.2; });
        ASSERT_NE(it, onsets.end());
        EXPECT_NEAR(it->time, c.start, 0.006);
        EXPECT_EQ(std::count_if(onsets.begin(), onsets.end(),
                                [](const beatmap::Onset& o) { return o.time > 4.8 && o.time < 5.2; }),
                  1);
    }
}

TEST(Onsets, AWeakRiseCountsOnlyWhenItMakesTheSoundLouder) {
    struct Case {
        const char* name;
        float rise;
        float level_after_db;  // the level from the rise on (-20 dB before it)
        bool is_note;
    };
    const Case cases[] = {
        {"a weak rise in a ringing gap", 0.8f, -20.0f, false},
        {"a weak note that is heard", 0.8f, -16.0f, true},
        {"a strong rise, however loud", 4.0f, -20.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        beatmap::OnsetEnvelope env = envelope_with(500, {c.rise});
        for (std::size_t t = 500; t < 515; ++t) env.level_db[t] = c.level_after_db;
        const auto onsets = beatmap::find_onsets(env);
        const bool found = std::any_of(onsets.begin(), onsets.end(),
                                       [](const beatmap::Onset& o) { return std::abs(o.time - 5.0) < 0.02; });
        EXPECT_EQ(found, c.is_note);
    }
}

}  // namespace
