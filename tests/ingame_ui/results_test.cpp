// The results screen: count-up, best score, diamonds, booked stars and the star award.
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/audio_player.h"
#include "engine/render/animator.h"
#include "ingame_ui/ui_fixture.h"

namespace {

using ingame_ui_test::PlayScreenUi;

// Prepares a finished run by writing its numbers straight into the UI and the manager, then
// activates the results panel, which takes them over as it opens. Tests that open the panel
// repeatedly switch it off first, since activation is what triggers the work.
struct ResultsScreen : PlayScreenUi {
    // The run as it stands when the results open: its score, stars and diamonds.
    void open_results(int score, int stars = 0, int diamonds = 0) {
        // Score, stars and diamonds have to be set before the panel is activated, because opening
        // reads them.
        ui().Score = score;
        manager().count_star = stars;
        manager().count_dimond = diamonds;
        ui().pn_endgame->set_active(true);
    }
    engine::Animator& award() { return *results().star_endgame; }
    std::string shown_score() { return text_of(results().Score_cur); }
    // Steps until the count-up has reached the run's score and the award has begun.
    void finish_count_up() {
        // Both conditions are needed: a score of 0 is reached at once, while the counting sound
        // may still be playing.
        ASSERT_TRUE(hb().step_until([&] { return results().score >= ui().Score && !results().audio_score->is_playing(); },
                                    500));
        // One more frame lets the award's animation state begin.
        hb().step();
    }
};

// The steps shrink as the total nears: 25 of 20 reach 500, 40 of 10 reach 900, 19 of 5 reach 995
// and 5 of 1 reach 1000, which makes 89.
TEST_F(ResultsScreen, ScoreOf1000CountsUpIn89SlowingStepsAndEndsOn1000) {
    wait_for_song();
    open_results(1000, 3);
    EXPECT_TRUE(results().audio_score->is_playing());
    std::vector<int> shown{0};
    ASSERT_TRUE(hb().step_until(
        [&] {
            const int now = std::stoi(shown_score());
            // Frames in which the number stands still are skipped, so the list holds one entry per
            // step, however many frames it took.
            if (now != shown.back()) shown.push_back(now);
            // The award state marks the end of counting and also shows that three stars picked the
            // right animation.
            return award().current_state() == "star3_endgame";
        },
        500));
    std::vector<int> steps;
    for (std::size_t i = 1; i < shown.size(); ++i) steps.push_back(shown[i] - shown[i - 1]);
    std::vector<int> expected;
    expected.insert(expected.end(), 25, 20);
    expected.insert(expected.end(), 40, 10);
    expected.insert(expected.end(), 19, 5);
    expected.insert(expected.end(), 5, 1);
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(shown_score(), "1000");
    EXPECT_FALSE(results().audio_score->is_playing());
}

TEST_F(ResultsScreen, AwardPlaysTheStateForTheStarsCollected) {
    struct Case {
        int stars;
        const char* state;
    };
    const Case cases[] = {{0, "star0"}, {1, "star1_endgame"}, {2, "star2_endgame"}, {3, "star3_endgame"}};
    wait_for_song();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        ui().pn_endgame->set_active(false);
        open_results(0, c.stars);
        finish_count_up();
        // A score of 0 counts a single step of 0 and goes straight to the stars.
        EXPECT_EQ(shown_score(), "0");
        EXPECT_EQ(award().current_state(), c.state);
        // At 50 frames per second this is 1.5 s.
        hb().step(75);  // the whole award has played
        for (int i = 0; i < 3; ++i) {
            engine::SceneObject* stars[] = {results().star1, results().star2, results().star3};
            EXPECT_EQ(stars[i]->active_self(), i < c.stars) << "award star " << i + 1;
        }
    }
}

// Reaching the record counts as the best, so 500 against 500 shows Best and leaves 500 stored. The
// first run with 0 against 0 follows the same rule. The line is ready as soon as the panel opens,
// without a frame.
TEST_F(ResultsScreen, BestScoreLineAndStoredBest) {
    struct Case {
        const char* name;
        int stored;
        int run;
        const char* line;
        int stored_after;
    };
    const Case cases[] = {
        {"lower than the record", 500, 300, " 500", 500},
        {"equal to the record", 500, 500, " Best", 500},
        {"beats the record", 500, 700, " Best", 700},
        {"first run of the song", 0, 0, " Best", 0},
    };
    wait_for_song();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui().pn_endgame->set_active(false);
        song_record().score = c.stored;
        open_results(c.run);
        EXPECT_EQ(text_of(results().txt_hscore), c.line);
        EXPECT_EQ(song_record().score, c.stored_after);
    }
}

// The total grows by the improvement and not by the run's stars: going from 1 to 3 raises it from
// 3 to 5. A weaker run, 1 after 3, leaves both the record and the total of 5 alone.
TEST_F(ResultsScreen, BooksTheBestStarCountAndKeepsTheStarTotalTheSumOfBests) {
    struct Case {
        const char* name;
        int stored;
        int run;
        int stored_after;
    };
    const Case cases[] = {
        {"more stars than before", 1, 3, 3},
        {"fewer stars than before", 3, 1, 3},
        {"none, as before", 0, 0, 0},
    };
    wait_for_song();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui().pn_endgame->set_active(false);
        DataConfig& record = data->dataConfig;
        // Clearing all songs and giving one other song 2 stars makes the starting total consistent
        // with the records.
        for (auto& song : record.dataSong) song.star = 0;
        record.dataSong.at(1).star = 2;
        song_record().star = c.stored;
        record.allstar = 2 + c.stored;
        open_results(0, c.run);
        // The stars are checked after the count-up, once the award has begun.
        finish_count_up();
        EXPECT_EQ(song_record().star, c.stored_after);
        EXPECT_EQ(record.allstar, 2 + c.stored_after);
    }
}

// The run's diamonds are added on opening: 10 owned plus 3 gained give 13. Opening the results
// also empties the list of tile offsets.
TEST_F(ResultsScreen, ShowsTheSongTheDiamondsGainedAndTheNewTotal) {
    wait_for_song();
    data->dataConfig.diamond = 10;
    open_results(120, 1, 3);
    EXPECT_EQ(text_of(results().txt_namesong), data->BaseSong.at(0).nameSong);
    EXPECT_EQ(text_of(results().txt_dimondgp), "+ 3");
    EXPECT_EQ(data->dataConfig.diamond, 13);
    EXPECT_EQ(text_of(results().txt_dimond), "13");
    EXPECT_TRUE(results().btnx2dimond->active_self());
    EXPECT_TRUE(manager().list_posx_revival.empty());
}

// The gain is paid a second time, 10 + 4 on opening and 4 more after the video, and a skipped or
// failed video pays the same as a finished one.
TEST_F(ResultsScreen, DoubleDiamondsPayOncePerRunForEveryVideoResult) {
    const engine::RewardedResult cases[] = {engine::RewardedResult::Finished, engine::RewardedResult::Skipped,
                                            engine::RewardedResult::Failed};
    wait_for_song();
    for (engine::RewardedResult result : cases) {
        SCOPED_TRACE(engine::to_string(result));
        ui().pn_endgame->set_active(false);
        data->dataConfig.diamond = 10;
        open_results(0, 0, 4);
        ASSERT_EQ(data->dataConfig.diamond, 14);
        // The outcome has to be queued before the tap that starts the video.
        hb().rewarded_ads().queue_result(result);
        tap("pn_endgame/btnx2dimond");
        hb().step(2);
        EXPECT_EQ(data->dataConfig.diamond, 18);
        EXPECT_EQ(text_of(results().txt_dimond), "18");
        EXPECT_FALSE(results().btnx2dimond->active_self());
        // The button is gone: a second tap there pays nothing more.
        tap("pn_endgame/btnx2dimond");
        hb().step(2);
        EXPECT_EQ(data->dataConfig.diamond, 18);
    }
}

TEST_F(ResultsScreen, DoubleDiamondsDoNothingWhileNoVideoIsReady) {
    wait_for_song();
    data->dataConfig.diamond = 10;
    open_results(0, 0, 4);
    // Without a ready video the tap leaves the total at 14 and keeps the button, so the player can
    // try again later.
    hb().rewarded_ads().set_ready("rewardedVideo", false);
    tap("pn_endgame/btnx2dimond");
    hb().step(2);
    EXPECT_EQ(data->dataConfig.diamond, 14);
    EXPECT_TRUE(results().btnx2dimond->active_self());
}

}  // namespace
