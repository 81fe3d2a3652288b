// checkStar and checkScore: best-of results for the song last played, with allstar the sum of best stars.
#include "data_record_support.h"

namespace data_record {
namespace {

// Checks how results reach the song that lastSongPlay names, so that field has to be set before
// checkStar or checkScore is called. Tests either store a record first and let start_app load it,
// or edit dataConfig on the running holder. sum_of_stars recounts the total from the entries,
// which gives the tests a figure for allstar that does not come from the holder.
int sum_of_stars(const DataConfig& r) {
    int sum = 0;
    for (const auto& e : r.dataSong) sum += e.star;
    return sum;
}

TEST_F(DataRecordTest, CheckStarKeepsTheBestAndAllstarFollows) {
    struct Case {
        const char* name;
        int stored;
        int result;
        int expected_star;
    };
    const Case cases[] = {
        {"fewer stars change nothing", 3, 2, 3},
        {"more stars replace the best", 1, 3, 3},
        {"equal stars change nothing", 2, 2, 2},
        {"a first star on a new song", 0, 1, 1},
        {"more than three counts as three", 2, 5, 3},
        {"a negative result counts as none", 2, -1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DataConfig stored;
        stored.dataSong = {{0, "A", 2, 0, false, true, "US"}, {1, "B", c.stored, 0, false, true, "EDM"},
                           {2, "C", 1, 0, false, true, "VPOP"}};
        // The stored total already agrees with the entries, so the start has nothing to correct
        // and a change in allstar comes from checkStar alone.
        stored.allstar = sum_of_stars(stored);
        stored.lastSongPlay = 1;
        store_record(stored);

        database& db = start_app();
        db.checkStar(c.result);
        EXPECT_EQ(db.dataConfig.dataSong[1].star, c.expected_star);
        // The 3 is the other two songs, 2 + 1. With 2 stored and a result of 5, the star becomes 3
        // and allstar 6.
        EXPECT_EQ(db.dataConfig.allstar, 3 + c.expected_star);
        EXPECT_EQ(db.dataConfig.dataSong[0].star, 2);
        EXPECT_EQ(db.dataConfig.dataSong[2].star, 1);
    }
}

TEST_F(DataRecordTest, CheckScoreKeepsTheBestScore) {
    struct Case {
        const char* name;
        int stored;
        int result;
        int expected;
    };
    const Case cases[] = {
        {"a higher score replaces the best", 100, 150, 150},
        {"an equal score changes nothing", 100, 100, 100},
        {"a lower score changes nothing", 100, 50, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        database& db = start_app();
        db.dataConfig.lastSongPlay = 2;
        // Set on the running holder in each pass, so a score left from the pass before cannot
        // matter.
        db.dataConfig.dataSong[2].score = c.stored;
        db.checkScore(c.result);
        EXPECT_EQ(db.dataConfig.dataSong[2].score, c.expected);
        EXPECT_EQ(db.dataConfig.dataSong[0].score, 0);
    }
}

TEST_F(DataRecordTest, RunsOverSeveralSongsKeepAllstarTheSumOfTheBestStars) {
    database& db = start_app();
    // allstar goes 1, 4, 5, 5, 5, 6, 8: the worse repeat on song 1 and the zero on song 2 add
    // nothing.
    const std::pair<int, int> runs[] = {{0, 1}, {1, 3}, {0, 2}, {1, 1}, {2, 0}, {0, 3}, {2, 2}};
    for (auto [song, stars] : runs) {
        db.dataConfig.lastSongPlay = song;
        db.checkStar(stars);
        EXPECT_EQ(db.dataConfig.allstar, sum_of_stars(db.dataConfig));
    }
    EXPECT_EQ(db.dataConfig.allstar, 3 + 3 + 2);
}

TEST_F(DataRecordTest, AStoredAllstarThatIsNotTheSumOfTheBestStarsIsCorrectedAtStart) {
    DataConfig stored;
    stored.dataSong = {{0, "A", 3, 0, false, true, "US"}, {1, "B", 2, 0, false, true, "EDM"},
                       {2, "C", 0, 0, false, false, "VPOP"}};
    stored.allstar = 0;  // stars raised without going through checkStar
    store_record(stored);

    database& db = start_app();
    // 3 + 2 from the entries, not the stored 0.
    EXPECT_EQ(db.dataConfig.allstar, 5);
    db.dataConfig.lastSongPlay = 2;
    db.checkStar(1);
    EXPECT_EQ(db.dataConfig.allstar, 6);
}

TEST_F(DataRecordTest, ResultsForASongTheRecordDoesNotHoldChangeNothing) {
    // With both catalogues empty the record gets no songs, so whatever index lastSongPlay holds,
    // there is no entry for it.
    write_catalogues("[]", "[]");
    database& db = start_app();
    ASSERT_TRUE(db.dataConfig.dataSong.empty());
    db.checkStar(3);
    db.checkScore(500);
    EXPECT_EQ(db.dataConfig.allstar, 0);
    EXPECT_TRUE(db.dataConfig.dataSong.empty());
}

}  // namespace
}  // namespace data_record
