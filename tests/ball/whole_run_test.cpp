// Whole runs of a real demo song, steered by a finger on the screen: wins, misses, revivals and restarts.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>

#include "engine/ui/image.h"
#include "gameplay/play_screen_fixture.h"
#include "gameplay/pool_manager.h"

namespace {

using play_screen::PlayScreen;
using namespace gameplay_tuning;

// Plays complete runs from a small script and checks what they leave behind: landings against the
// song, score, stars, diamonds, recycled tiles and the state after a restart. A Script names the
// tiles to miss and whether to decline the revival; WholeRun::play() acts it out through taps and
// drags and returns a Summary, which the tests compare with the manager, the ball and the UI.
// play() starts with the tap, so the play screen must be open with its song ready before it is
// called.
struct Script {
    const char* name;
    std::vector<int> misses;  // tiles the finger steers the ball away from, once each
    bool decline = false;     // at the first miss, decline the video
};

// results_shown stays false when play() gives up early, so the tests check it before relying on
// the rest. revived_at and missed_tile_at are filled together, one entry per revival, and share
// their index.
struct Summary {
    std::vector<Ball_Controll::Touchdown> touchdowns;
    std::vector<glm::vec3> revived_at;
    std::vector<glm::vec3> missed_tile_at;  // where the missed tile stood when the ball was put back
    // The track's current star and diamond that were shown when the player declined the video.
    std::vector<engine::SceneObject*> pickups_shown_at_decline;
    bool results_shown = false;
};

// The logging-only interstitial client's line for showing the play screen's ad.
constexpr const char* k_game_over_shown = "Dummy show ad with activity, param = game_over";

struct WholeRun : PlayScreen {
    // Plays song 0 from the start tap to the results through the screen: the steering finger, the revival
    // offer's buttons and the tap-to-start panel.
    Summary play(const Script& script) {
        Summary out;
        ball().touchdown_listener = [&out](const Ball_Controll::Touchdown& t) { out.touchdowns.push_back(t); };
        // The set puts the tiles in track order, so its first element is the next one to miss,
        // however the script lists them.
        std::set<int> misses(script.misses.begin(), script.misses.end());
        tap_start();
        finger_down();
        // One pass covers the stretch from finger down to the next miss or the win, so misses at
        // 10 and 40 take three passes. The limit ends a run that keeps failing.
        for (int guard = 0; guard < 20; ++guard) {
            std::optional<int> miss;
            if (!misses.empty()) miss = *misses.begin();
            steer_until([&] { return manager().gamestate != GameState::Playing; }, 120 * 50, miss);
            finger_up();
            if (manager().gamestate == GameState::Win) {
                out.results_shown = hb().step_until([&] { return shown("pn_endgame"); }, 10 * 50);
                return out;
            }
            // Still Playing here means the 120 seconds of frames ran out; the summary goes back
            // with results_shown false.
            if (manager().gamestate != GameState::End) return out;
            // Dropped once used, so the next pass aims for the following tile. The check also
            // keeps erase() away from an empty set when the run ended without a planned miss.
            if (miss) misses.erase(misses.begin());
            if (!hb().step_until([&] { return shown("pn_revival"); }, 2 * 50)) return out;
            if (script.decline) {
                // The decline button appears only after part of the countdown has run, so it has
                // to be waited for.
                hb().step_until([&] { return shown("pn_revival/btn_norevival"); }, 3 * 50);
                // Noted before the tap, since declining is what should hide them; the caller then
                // checks these same objects.
                for (engine::SceneObject* pickup : {manager().star.get(), manager().diamond.get()})
                    if (pickup && pickup->active_self()) out.pickups_shown_at_decline.push_back(pickup);
                tap_ui("pn_revival/btn_norevival");
                out.results_shown = shown("pn_endgame");
                return out;
            }
            tap_ui("pn_revival/btn_revival");
            if (!hb().step_until([&] { return shown("pn_taptostart"); }, 50)) return out;
            // Read before the next tap, while the ball still stands where the revival put it.
            out.revived_at.push_back(ball_position());
            // countHop already points at the tile after the missed one: after a miss on tile 10 it
            // is 11, and the missed tile is index 10. The position is copied now because tiles are
            // reused later in the run.
            out.missed_tile_at.push_back(
                manager().nodes[static_cast<std::size_t>(ball().countHop - 1)].hop->world_position());
            tap_start();
            finger_down();
        }
        return out;
    }
};

TEST_F(WholeRun, ScriptedRunsEndAsTheyShould) {
    const Script scripts[] = {
        {"won run", {}},
        {"miss at tile 10, revived", {10}},
        {"miss at the very first tile, revived", {0}},
        {"two misses in one run, both revived", {10, 40}},
        // Tile 55 of song 0 lies a few tiles before its first star, which is on the track by then.
        {"miss at tile 55, declined", {55}, true},
    };
    for (const auto& script : scripts) {
        SCOPED_TRACE(script.name);
        open_play_screen();
        const int n = beats();
        const double frame = hb().config().step_seconds;
        // The log keeps growing across the scripts, so only lines from this point on belong to
        // this run.
        const std::size_t log_from = m_log.lines.size();
        Summary run = play(script);
        EXPECT_TRUE(run.results_shown);
        const auto shown_ads = std::count(m_log.lines.begin() + static_cast<std::ptrdiff_t>(log_from),
                                          m_log.lines.end(), std::string(k_game_over_shown));
        EXPECT_EQ(shown_ads, 1) << "the results open with the game-over interstitial; a revival shows none";

        // Every touchdown after the first meets its beat: within a frame, never early. The misses too.
        int landings = 0;
        for (std::size_t i = 0; i < run.touchdowns.size(); ++i) {
            const auto& t = run.touchdowns[i];
            // Misses are in the list as well, with `grounded` false, so landings are counted apart
            // from touchdowns.
            landings += t.grounded ? 1 : 0;
            if (i == 0) continue;
            const double error = t.song_time - static_cast<double>(t.beat_time);
            EXPECT_GE(error, 0.0) << "touchdown on node " << t.node;
            EXPECT_LE(error, frame) << "touchdown on node " << t.node;
        }
        if (!run.touchdowns.empty()) {
            EXPECT_NEAR(run.touchdowns[0].song_time, run.touchdowns[0].beat_time - k_delay_audio, frame)
                << "the first hop is timed from the tap, the song starts after the audio delay";
        }

        // A declined run stays in End and stops at its miss, so the whole-track checks further
        // down do not apply to it.
        if (script.decline) {
            EXPECT_EQ(manager().gamestate, GameState::End);
            EXPECT_FALSE(ball().object()->child(0)->active_self());
            EXPECT_FALSE(ball().object()->child(1)->active_self());
            // Tiles 0 to 54 were landed on before the miss at 55, so the count equals the missed
            // tile's index.
            EXPECT_EQ(landings, script.misses.front());
            // With an empty list the loop below would pass without checking anything.
            ASSERT_FALSE(run.pickups_shown_at_decline.empty()) << "no star or diamond was on the track to hide";
            for (engine::SceneObject* pickup : run.pickups_shown_at_decline)
                EXPECT_FALSE(pickup->active_self()) << pickup->name() << " stays on the track";
            continue;
        }
        EXPECT_EQ(manager().gamestate, GameState::Ready) << "the results set Ready";
        EXPECT_FALSE(ball().object()->active_self()) << "the ball leaves with the results";
        // A revived run goes on from the missed tile to the next one: the missed tile is never landed on.
        const int missed = static_cast<int>(script.misses.size());
        // A missed tile still gives one touchdown and is not hopped to again, so the total stays n
        // while landings fall by one per miss.
        EXPECT_EQ(run.touchdowns.size(), static_cast<std::size_t>(n));
        EXPECT_EQ(landings, n - missed);
        EXPECT_EQ(tiles_placed(), n);
        EXPECT_EQ(manager().list_posx_revival.size(), 0u) << "the results screen empties it";
        EXPECT_EQ(manager().count_star, 3);
        int diamonds = 0;
        // Entries outside 0 to n - 1 match no tile, so they cannot be collected and are left out.
        for (int d : manager().dimond_map) diamonds += d >= 0 && d < n ? 1 : 0;
        // With 100 beats and two misses, 97 landings score, giving 485.
        EXPECT_EQ(manager().count_dimond, diamonds);
        // Every landing but the one on the last tile scores and steps the bar.
        EXPECT_EQ(ui().Score, 5 * (n - missed - 1));
        // The bar is divided by all n beats, though the last landing does not step it, so even a
        // run without misses ends one step short of full.
        EXPECT_NEAR(static_cast<float>(ui().bar_star->fill_amount),
                    static_cast<float>(n - missed - 1) / static_cast<float>(n), 1e-4f);

        // The loop below indexes revived_at by miss, so a revival that did not happen has to stop
        // the test here.
        ASSERT_EQ(run.revived_at.size(), script.misses.size());
        for (std::size_t i = 0; i < script.misses.size(); ++i) {
            const int k = script.misses[i];
            const float z = manager().nodes[static_cast<std::size_t>(k)].time * k_speednode;
            // Sideways the ball takes the tile's place, and along the track the beat's time
            // multiplied by the speed, at resting height.
            EXPECT_EQ(run.revived_at[i], glm::vec3(run.missed_tile_at[i].x, 0.0f, z))
                << "revived on the missed tile " << k;
        }
    }
}

// Tiles the camera has passed are hidden and handed out again, so a whole song needs few copies.
// The last eight tiles are left out of the hidden check, as the run may end before the volume
// reaches them.
TEST_F(WholeRun, CameraVolumeRecyclesPassedTilesAndNeverTheBall) {
    open_play_screen();
    const int n = beats();
    Summary run = play({"won run", {}});
    ASSERT_TRUE(run.results_shown);
    engine::SceneObject* tile = find("Templates/Node_Template");
    // The pool is keyed by the template's instance id, and the size of its list is the number of
    // copies made for the whole run.
    const std::size_t copies = PoolManager::Instance()->pool[tile->instance_id()].size();
    EXPECT_LT(copies, static_cast<std::size_t>(n / 4)) << "tiles are reused once passed";
    EXPECT_EQ(run.touchdowns.size(), static_cast<std::size_t>(n));
    // Everything the ball passed is hidden, the finish platform is not.
    for (int k = 0; k + 8 < n; ++k)
        EXPECT_FALSE(manager().nodes[static_cast<std::size_t>(k)].hop->active_self()) << "tile " << k;
    EXPECT_TRUE(manager().hopFinish->active_self());
}

TEST_F(WholeRun, RestartAfterAWinPutsEverythingBackForAFreshRun) {
    open_play_screen();
    Summary first = play({"won run", {}});
    ASSERT_TRUE(first.results_shown);
    // Kept before the tap, so the check below looks at the platform of the finished run whatever
    // hopFinish holds by then.
    engine::SceneObject* finish = manager().hopFinish.get();
    tap_ui("pn_endgame/btn_restart");
    EXPECT_FALSE(finish->active_self());
    EXPECT_TRUE(ball().object()->active_self());
    EXPECT_EQ(ball_position(), glm::vec3(0.0f));
    EXPECT_EQ(manager().count_star, 0);
    EXPECT_EQ(manager().count_dimond, 0);
    EXPECT_EQ(ball().countHop, 0);
    EXPECT_EQ(manager().gamestate, GameState::Ready);
    EXPECT_TRUE(shown("pn_taptostart"));
    EXPECT_FALSE(manager().IsSongReady()) << "the song is read again";
    // One frame is enough for the song to be read again, and play() needs that done before its
    // tap.
    hb().step();
    EXPECT_TRUE(manager().IsSongReady());

    Summary second = play({"won run again", {}});
    EXPECT_TRUE(second.results_shown);
    EXPECT_EQ(second.touchdowns.size(), static_cast<std::size_t>(beats()));
    // Equal to one run's beats, not two, so the restart also began the tile count afresh.
    EXPECT_EQ(tiles_placed(), beats());
}

TEST_F(WholeRun, EveryDemoSongCanBeWonOnTime) {
    const int songs = static_cast<int>(catalogue_songs().size());
    for (int song = 0; song < songs; ++song) {
        SCOPED_TRACE(nameid_of(song));
        open_play_screen(song);
        Summary run = play({"won run", {}});
        EXPECT_TRUE(run.results_shown);
        EXPECT_EQ(tiles_placed(), beats());
        ASSERT_EQ(run.touchdowns.size(), static_cast<std::size_t>(beats()));
        // Starts at 1 because the first hop is timed from the tap and does not meet its beat on
        // the song's clock.
        for (std::size_t i = 1; i < run.touchdowns.size(); ++i) {
            const double error = run.touchdowns[i].song_time - static_cast<double>(run.touchdowns[i].beat_time);
            EXPECT_GE(error, 0.0);
            EXPECT_LE(error, hb().config().step_seconds);
        }
    }
}

struct SparseStart {
    const char* name;
    std::vector<float> times;
    // Tiles already on the track before the tap, when only beats within the opening distance have
    // been placed.
    int opening_tiles;
};

TEST_F(WholeRun, TrackBuildsWhenTheOpeningBatchHoldsOneTileOrNone) {
    // A beat at 2.0 s lies within the opening 25 units and one at 4.0 s beyond them, so the first
    // case opens with one tile and the second with none.
    const SparseStart cases[] = {
        {"second beat beyond the opening 25 units", {2.0f, 4.0f, 4.5f, 5.0f, 5.4f, 5.8f, 6.5f, 7.0f}, 1},
        {"first beat beyond the opening 25 units", {4.0f, 4.5f, 5.0f, 5.3f, 5.6f, 6.2f}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        use_beat_map(play_screen::beat_map_text(c.times));
        open_play_screen();
        ASSERT_TRUE(manager().IsSongReady());
        EXPECT_EQ(tiles_placed(), c.opening_tiles);
        Summary run = play({"won run", {}});
        EXPECT_TRUE(run.results_shown);
        // The remaining tiles can only have been placed during the run, so the track went on
        // building even from an empty opening.
        EXPECT_EQ(tiles_placed(), static_cast<int>(c.times.size()));
        EXPECT_EQ(run.touchdowns.size(), c.times.size());
        for (const auto& t : run.touchdowns) EXPECT_TRUE(t.grounded) << "node " << t.node;
    }
}

}  // namespace
