// The whole app, headless, played by the autoplayer through touches: every demo song from the tap to the
// results, misses with and without the revival video, and the record the run leaves behind.
#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "app/headless_run.h"
#include "data/database.h"
#include "engine/io/log.h"
#include "engine/io/prefs.h"

namespace {

struct PlayedRun {
    AutoplaySummary summary;
    std::string stored_record;
    bool reached_results = false;
};

PlayedRun play(AutoplayPlan plan, const std::filesystem::path& data_dir) {
    engine::log::set_echo(false);
    AppOptions options;
    options.headless = options.autoplay = true;
    options.song = plan.song;
    options.miss = plan.miss;
    options.decline = plan.decline;
    options.data_dir = data_dir.string();
    HeadlessRun run = run_autoplay_headless(options);
    engine::log::set_echo(true);
    engine::Prefs reread(data_dir);
    return {run.summary, reread.get_string(database::k_record_key), run.reached_results};
}

struct AutoplayTest : ::testing::Test {
    std::filesystem::path dir;
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("tumbleroo-autoplay-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
};

TEST_F(AutoplayTest, EveryDemoSongIsWonWithEveryTileAndEveryTouchdownOnItsBeat) {
    for (int song = 0; song < 8; ++song) {
        SCOPED_TRACE("song " + std::to_string(song));
        std::filesystem::remove_all(dir);
        PlayedRun run = play({song, std::nullopt, false}, dir);
        const AutoplaySummary& s = run.summary;
        ASSERT_TRUE(run.reached_results);
        EXPECT_EQ(s.result, "win");
        EXPECT_GT(s.beats, 100);
        EXPECT_EQ(s.tiles_placed, s.beats);
        EXPECT_EQ(s.landings, s.beats);
        EXPECT_EQ(s.score, 5 * (s.beats - 1));
        EXPECT_EQ(s.stars, 3);
        EXPECT_EQ(s.diamonds, 4);
        EXPECT_EQ(s.diamonds_total, 10 + 4);
        EXPECT_GE(s.max_sync_error_ms, 0.0);
        EXPECT_LE(s.max_sync_error_ms, 20.0 + 1e-3);  // within one 1/50 s frame
        // The ball's own touchdowns meet their beats to the microsecond; seeing them takes up to a frame.
        EXPECT_EQ(s.touchdown_error.count, s.beats - 1);
        EXPECT_LT(s.touchdown_error.max_ms, 1e-3);
        EXPECT_EQ(s.shown_error.max_ms, s.max_sync_error_ms);
        EXPECT_GT(s.shown_error.mean_ms, 5.0);
        EXPECT_TRUE(s.first_hop_ms.has_value());
    }
}

TEST_F(AutoplayTest, MissesEndAsThePlayerChose) {
    struct Case {
        const char* name;
        AutoplayPlan plan;
        const char* result;
        int revivals;
    } cases[] = {
        {"miss then watch the video", {0, 10, false}, "win", 1},
        {"miss then decline", {0, 10, true}, "fail", 0},
        {"miss the very first tile", {2, 0, false}, "win", 1},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir);
        PlayedRun run = play(c.plan, dir);
        ASSERT_TRUE(run.reached_results);
        EXPECT_EQ(run.summary.result, c.result);
        EXPECT_EQ(run.summary.revivals, c.revivals);
        if (std::string(c.result) == "win") {
            // The missed tile scores nothing; every other landing does.
            EXPECT_EQ(run.summary.landings, run.summary.beats - 1);
            EXPECT_EQ(run.summary.score, 5 * (run.summary.beats - 2));
            EXPECT_LE(run.summary.max_sync_error_ms, 20.0 + 1e-3);
        } else {
            EXPECT_EQ(run.summary.landings, 10);
            EXPECT_LT(run.summary.tiles_placed, run.summary.beats);
        }
    }
}

TEST_F(AutoplayTest, WithNoVideoReadyTheAutoplayerDeclinesOnceTheButtonShows) {
    engine::log::set_echo(false);
    AppOptions options;
    options.headless = options.autoplay = true;
    options.miss = 10;
    options.ads = false;
    options.data_dir = dir.string();
    HeadlessRun run = run_autoplay_headless(options);
    engine::log::set_echo(true);
    ASSERT_TRUE(run.reached_results) << run.stuck_reason;
    EXPECT_EQ(run.summary.result, "fail");
    EXPECT_EQ(run.summary.revivals, 0);
    EXPECT_EQ(run.summary.landings, 10);
    // The tenth beat of song 0 comes after about 5 s; the fall, the 2 s to the decline button and the
    // results' count-up follow. Nowhere near the five minutes of waiting for a video that never comes.
    EXPECT_LT(run.summary.sim_seconds, 20.0);
}

TEST_F(AutoplayTest, TheRunIsBookedIntoTheStoredRecord) {
    PlayedRun run = play({0, std::nullopt, false}, dir);
    ASSERT_TRUE(run.reached_results);
    auto record = nlohmann::json::parse(run.stored_record);
    EXPECT_EQ(record["diamond"], 14);
    EXPECT_EQ(record["allstar"], 3);
    EXPECT_EQ(record["dataSong"][0]["star"], 3);
    EXPECT_EQ(record["dataSong"][0]["score"], run.summary.score);
    EXPECT_EQ(record["lastSongPlay"], 0);
}

}  // namespace
