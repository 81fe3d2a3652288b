// Random numbers: integer ranges never reach the top, float ranges reach both ends, seeds repeat.
#include "engine/platform/random.h"

#include <climits>
#include <cstdint>
#include <set>

#include <gtest/gtest.h>

namespace {

// Each range gets 20000 draws. The widest one that must show every value has 240 of them, about 83
// draws apiece, so a value that never appears points to a wrong range and not to bad luck.
TEST(Random, IntegerRangeIncludesTheBottomAndExcludesTheTop) {
    struct Case {
        const char* name;
        int min;
        int max;
        bool every_value_shows;
    };
    const Case cases[] = {
        {"colour scheme", 0, 4, true},
        {"close beats offset", -40, 40, true},
        {"wide offset", -120, 120, true},
        {"single value", 5, 6, true},
        {"notification id", 0, INT_MAX, false},
        {"whole int range", INT_MIN, INT_MAX, false},
    };
    engine::Random random(42);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::set<int> seen;
        for (int i = 0; i < 20000; ++i) {
            const int value = random.range(c.min, c.max);
            ASSERT_GE(value, c.min);
            ASSERT_LT(value, c.max);
            seen.insert(value);
        }
        if (c.every_value_shows) {
            // The top is excluded, so the number of values is max - min: 0 to 4 gives four.
            EXPECT_EQ(seen.size(), static_cast<std::size_t>(c.max - c.min));
        } else {
            // Spread over the whole range: no repeats to speak of, and draws in the top quarter.
            EXPECT_GT(seen.size(), 19000u);
            // Widened first, because INT_MAX - INT_MIN does not fit an int. For the whole range
            // the quarter is 1073741823, so the largest draw must lie above 1073741824.
            const std::int64_t quarter = (std::int64_t{c.max} - c.min) / 4;
            EXPECT_GT(*seen.rbegin(), c.max - quarter);
        }
    }
}

// Equal or reversed bounds are not an error: the first argument comes back, as 5 does for (5, 2).
TEST(Random, EmptyRangesGiveTheBottom) {
    engine::Random random(1);
    EXPECT_EQ(random.range(3, 3), 3);
    EXPECT_EQ(random.range(5, 2), 5);
    EXPECT_EQ(random.range(0.8f, 0.8f), 0.8f);
    EXPECT_EQ(random.range(2.0f, 0.8f), 2.0f);
}

// Goes through the fixed steps directly, since random draws would hardly ever land on the two
// ends.
TEST(Random, FloatRangeReachesBothEndsExactly) {
    struct Case {
        const char* name;
        float min;
        float max;
    };
    const Case cases[] = {
        {"idle delay", 0.8f, 2.0f},
        {"negative", -1.5f, -0.5f},
        {"unit", 0.0f, 1.0f},
        {"wide", 1e-3f, 1e6f},
    };
    constexpr auto top = engine::Random::k_float_steps;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(engine::Random::float_at_step(c.min, c.max, 0), c.min);
        // Compared exactly: rounding in min + (max - min) could miss the top by a bit.
        EXPECT_EQ(engine::Random::float_at_step(c.min, c.max, top), c.max);
        EXPECT_FLOAT_EQ(engine::Random::float_at_step(c.min, c.max, top / 2), (c.min + c.max) / 2);
        // One step from either end, rounding must not carry the value past it.
        EXPECT_LE(engine::Random::float_at_step(c.min, c.max, top - 1), c.max);
        EXPECT_GE(engine::Random::float_at_step(c.min, c.max, 1), c.min);
    }
}

TEST(Random, FloatDrawsStayInsideTheRangeAndCoverIt) {
    engine::Random random(7);
    double sum = 0.0;
    // Each starts at or beyond the opposite end of the range, so the draws themselves set both.
    float lowest = 2.0f, highest = 0.0f;
    constexpr int draws = 100000;
    for (int i = 0; i < draws; ++i) {
        const float value = random.range(0.8f, 2.0f);
        ASSERT_GE(value, 0.8f);
        ASSERT_LE(value, 2.0f);
        lowest = std::min(lowest, value);
        highest = std::max(highest, value);
        sum += value;
    }
    // The middle of 0.8 and 2.0. With 100000 draws the mean strays by about 0.001, so 0.01 leaves
    // ample room.
    EXPECT_NEAR(sum / draws, 1.4, 0.01);
    EXPECT_LT(lowest, 0.801f);
    EXPECT_GT(highest, 1.999f);
}

TEST(Random, SameSeedGivesTheSameDraws) {
    engine::Random a(2024), b(2024);
    for (int i = 0; i < 100; ++i) {
        // Whole and float draws alternate, so both kinds must advance the sequence equally in the
        // two generators.
        ASSERT_EQ(a.range(-120, 120), b.range(-120, 120));
        ASSERT_EQ(a.range(0.0f, 1.0f), b.range(0.0f, 1.0f));
    }
    engine::random().set_seed(5);
    const int first = engine::random().range(0, 1000000);
    engine::random().set_seed(5);
    EXPECT_EQ(engine::random().range(0, 1000000), first);
    // Seeding in the constructor and through set_seed must start the same sequence.
    EXPECT_EQ(engine::Random(5).range(0, 1000000), first);
}

}  // namespace
