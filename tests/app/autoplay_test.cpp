// The whole app, headless, played by the autoplayer through touches: from the menu through every catalogue song
// to the results and back, misses with and without the revival video, locked songs, the ball shop, and the record
// the runs leave behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/headless_run.h"
#include "data/catalogue.h"
#include "data/database.h"
#include "engine/io/log.h"
#include "engine/io/prefs.h"

namespace {

struct PlayedRun {
    AutoplaySummary summary;
    std::string stored_record;
    bool reached_results = false;
};

// A stored record that holds only a diamond balance: the rest is built from the catalogues as on a first run.
void store_diamonds(const std::filesystem::path& data_dir, int diamonds) {
    engine::Prefs store(data_dir);
    store.set_string(database::k_record_key, nlohmann::json{{"diamond", diamonds}}.dump());
    store.save();
}

PlayedRun play(AutoplayPlan plan, const std::filesystem::path& data_dir, bool ads = true) {
    engine::log::set_echo(false);
    AppOptions options;
    options.ball = plan.ball;
    options.ads = ads;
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

// A test name as a folder name (parameterised names carry a '/').
std::string sanitized(std::string name) {
    for (char& c : name) c = c == '/' ? '-' : c;
    return name;
}

struct AutoplayTest : ::testing::Test {
    std::filesystem::path dir;
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("tumbleroo-autoplay-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               sanitized(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
};

// One case per catalogue song, so the songs run side by side under ctest -j.
const std::vector<baseSong>& catalogue_songs() {
    static const std::vector<baseSong> songs =
        catalogue::read_songs(catalogue::catalogue_path() + "/" + catalogue::k_songs_file);
    return songs;
}

struct EverySong : AutoplayTest, ::testing::WithParamInterface<int> {};

TEST_P(EverySong, IsWonWithEveryTileAndEveryTouchdownOnItsBeat) {
    const baseSong& song = catalogue_songs()[static_cast<std::size_t>(GetParam())];
    // Enough diamonds for any song: the autoplayer buys the ones sold for diamonds.
    store_diamonds(dir, 1000);
    PlayedRun run = play({song.id, std::nullopt, false}, dir);
    const AutoplaySummary& s = run.summary;
    ASSERT_TRUE(run.reached_results);
    EXPECT_EQ(s.result, "win");
    EXPECT_GT(s.beats, 100);
    EXPECT_EQ(s.tiles_placed, s.beats);
    EXPECT_EQ(s.landings, s.beats);
    EXPECT_EQ(s.score, 5 * (s.beats - 1));
    EXPECT_EQ(s.stars, 3);
    EXPECT_EQ(s.diamonds, 4);
    const int price = song.typeUnlock == "diamond" ? song.priceUnlock : 0;
    EXPECT_EQ(s.diamonds_total, 1000 - price + 4);
    EXPECT_GE(s.max_sync_error_ms, 0.0);
    // The ball's own touchdowns meet their beats to the microsecond; headless, a frame is seen at its own
    // moment, so the landing the frames show is on its beat too.
    EXPECT_EQ(s.touchdown_error.count, s.beats - 1);
    EXPECT_LT(s.touchdown_error.max_ms, 1e-3);
    EXPECT_EQ(s.shown_error.max_ms, s.max_sync_error_ms);
    EXPECT_EQ(s.shown_error.count, s.beats - 1);
    EXPECT_LT(s.shown_error.max_ms, 1e-3);
    EXPECT_TRUE(s.first_hop_ms.has_value());
    EXPECT_EQ(s.scenes_loaded, (std::vector<std::string>{"Splash", "Menu", "GamePlay"}));
    EXPECT_EQ(s.menu_shown, 2);
}

INSTANTIATE_TEST_SUITE_P(Catalogue, EverySong, ::testing::Range(0, static_cast<int>(catalogue_songs().size())),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return catalogue_songs()[static_cast<std::size_t>(info.param)].Nameid;
                         });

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
        store_diamonds(dir, 1000);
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

TEST_F(AutoplayTest, RunsOnOneDataFolderAddUpAndASongSoldForDiamondsWaitsUntilThePlayerCanPayForIt) {
    // Song 2 costs 20 diamonds; a new player has 10 and wins 4 a run.
    const int price = 20;
    PlayedRun first = play({2, std::nullopt, false}, dir);
    EXPECT_EQ(first.summary.result, "locked");
    EXPECT_FALSE(first.reached_results);
    EXPECT_EQ(first.summary.scenes_loaded, (std::vector<std::string>{"Splash", "Menu"}));
    EXPECT_EQ(first.summary.menu_shown, 1);
    EXPECT_EQ(first.summary.diamonds_total, 10);

    int diamonds = 10;
    for (int run = 0; run < 3; ++run) {
        PlayedRun free_song = play({0, std::nullopt, false}, dir);
        diamonds += 4;
        EXPECT_EQ(free_song.summary.diamonds_total, diamonds);
    }
    ASSERT_GE(diamonds, price);
    PlayedRun bought = play({2, std::nullopt, false}, dir);
    EXPECT_EQ(bought.summary.result, "win");
    EXPECT_EQ(bought.summary.diamonds_total, diamonds - price + 4);
    auto record = nlohmann::json::parse(bought.stored_record);
    EXPECT_TRUE(record["dataSong"][2]["unlock"]);
    EXPECT_EQ(record["lastSongPlay"], 2);
}

TEST_F(AutoplayTest, ASongUnlockedByVideoIsPlayedAndWithoutVideosItStaysLocked) {
    PlayedRun offline = play({3, std::nullopt, false}, dir, false);
    EXPECT_EQ(offline.summary.result, "locked");
    EXPECT_EQ(nlohmann::json::parse(offline.stored_record)["dataSong"][3]["unlock"], false);

    PlayedRun watched = play({3, std::nullopt, false}, dir);
    EXPECT_EQ(watched.summary.result, "win");
    EXPECT_EQ(watched.summary.menu_shown, 2);
    EXPECT_EQ(nlohmann::json::parse(watched.stored_record)["dataSong"][3]["unlock"], true);
}

TEST_F(AutoplayTest, ASongFarDownALongListIsScrolledToAndPlayed) {
    // Twelve songs in one genre: the last rows start below the screen.
    const std::filesystem::path catalogue_dir = dir / "catalogue";
    std::filesystem::create_directories(catalogue_dir);
    nlohmann::json songs = nlohmann::json::array();
    const std::vector<baseSong> demo = catalogue::read_songs(catalogue::catalogue_path() + "/" + catalogue::k_songs_file);
    for (int i = 0; i < 12; ++i) {
        const baseSong& borrowed = demo[static_cast<std::size_t>(i) % demo.size()];
        songs.push_back({{"nameSong", "Song " + std::to_string(i)}, {"id", i}, {"typeUnlock", ""},
                         {"imgCD", borrowed.imgCD}, {"Nameid", borrowed.Nameid}, {"typerSong", "KPOP"}});
    }
    std::ofstream(catalogue_dir / catalogue::k_songs_file) << songs.dump();
    std::filesystem::copy_file(catalogue::catalogue_path() + "/" + catalogue::k_balls_file,
                               catalogue_dir / catalogue::k_balls_file);
    catalogue::set_catalogue_path(catalogue_dir.string());
    PlayedRun run = play({11, std::nullopt, false}, dir / "data");
    catalogue::set_catalogue_path("");
    EXPECT_EQ(run.summary.result, "win");
    EXPECT_EQ(run.summary.nameid, demo[11 % demo.size()].Nameid);
    EXPECT_EQ(nlohmann::json::parse(run.stored_record)["lastSongPlay"], 11);
}

TEST_F(AutoplayTest, TheAutoplayerBuysAndChoosesTheBallAskedFor) {
    struct Case {
        const char* name;
        int ball;
        int diamonds;
        int chosen;  // CharacterCurrent afterwards
        int left;    // diamonds after the purchase and the run's 4
    } cases[] = {
        {"owned from the start", 0, 10, 0, 14},
        {"unlocked by a video", 1, 10, 1, 14},
        {"bought with exactly its price", 3, 30, 3, 4},
        {"too dear: stays with the ball in use", 6, 30, 0, 34},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir);
        store_diamonds(dir, c.diamonds);
        AutoplayPlan plan{0, std::nullopt, false, c.ball};
        PlayedRun run = play(plan, dir);
        EXPECT_EQ(run.summary.result, "win");
        auto record = nlohmann::json::parse(run.stored_record);
        EXPECT_EQ(record["CharacterCurrent"], c.chosen);
        EXPECT_EQ(nlohmann::json::parse(run.summary.to_json())["ball"], c.chosen)
            << "the summary names the ball played";
        EXPECT_EQ(record["diamond"], c.left);
        EXPECT_EQ(record["dataNV"][static_cast<std::size_t>(c.ball)]["Unlock"], c.chosen == c.ball);
    }
}

}  // namespace
