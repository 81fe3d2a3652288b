// The ball's hops: heights, the first hop's timing, hops with no time left, the fall and the finish.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "engine/tween/tween.h"
#include "gameplay/play_screen_fixture.h"

namespace {

using play_screen::beat_map_text;
using play_screen::even_beats;
using play_screen::PlayScreen;
using namespace gameplay_tuning;

// Runs the ball over beat maps built from chosen times and checks how high and how long it hops,
// when it lands, and what follows a miss or the last tile. Most tests hand their times to start(),
// which loads the map, opens the screen, taps and puts the finger down, then steer frame by frame
// until a condition holds. The touchdown listener and watch_until() record into the fixture's
// containers as the run goes, and the tests read them afterwards. Those containers outlive a run,
// so a test that starts twice has to clear what it reads by index.
struct Hops : PlayScreen {
    std::vector<Ball_Controll::Touchdown> touchdowns;
    std::map<int, float> height_of;    // hop target -> curJump
    std::map<int, float> duration_of;  // hop target -> time2Node, read at its touchdown
    // `before_tap` may change the loaded beats (ones a beat map could not hold).
    void start(const std::vector<float>& times, const std::function<void()>& before_tap = {}) {
        // The beat map has to be set before the screen opens, because opening it is what loads the
        // beats.
        use_beat_map(beat_map_text(times));
        open_play_screen();
        ASSERT_TRUE(manager().IsSongReady());
        // Runs between the load and the tap: the nodes exist by now, and no hop has yet been timed
        // from them.
        if (before_tap) before_tap();
        ball().touchdown_listener = [this](const Ball_Controll::Touchdown& t) {
            touchdowns.push_back(t);
            duration_of[t.node] = ball().time2Node;
        };
        tap_start();
        finger_down();
    }
    // Steers until `done`, noting the height of every hop as it starts.
    template <class Pred>
    bool watch_until(Pred done, int frames, std::optional<int> miss = std::nullopt) {
        return steer_until(
            [&] {
                // emplace keeps the first value for a target, so later frames of the same hop
                // change nothing. The height is noted before `done` is asked, so the frame that
                // ends the watch is recorded too.
                if (ball().isJump) height_of.emplace(ball().countHop, ball().curJump);
                return done();
            },
            frames, miss);
    }
    // False after a win as well as after a miss, so a test that waits for it to end must still
    // check which of the two happened.
    bool playing() { return manager().gamestate == GameState::Playing; }
};

struct HeightCase {
    const char* name;
    float gap;       // seconds from the beat before
    float expected;  // hop height
};

TEST_F(Hops, HopHeightGrowsWithTheGapWithinItsBounds) {
    const HeightCase cases[] = {
        {"short gap rises to the lowest height", 0.2f, k_min_height},
        {"gap within the bounds", 0.5f, k_scale_height * 0.5f},
        {"longer gap within the bounds", 1.2f, k_scale_height * 1.2f},
        {"long gap rises to the highest height", 2.0f, k_max_height},
    };
    // Two warm-up beats, then the cases' gaps one after another: from the second hop on every hop lasts
    // exactly its gap, because it is timed against the song.
    std::vector<float> times = {1.0f, 1.5f};
    // The times become 1.0, 1.5, 1.7, 2.2, 3.4, 5.4 and, with the closing beat, 5.9. That extra
    // beat keeps the last measured hop from being the one onto the last tile, where the win
    // begins.
    for (const auto& c : cases) times.push_back(times.back() + c.gap);
    times.push_back(times.back() + 0.5f);
    start(times);
    ASSERT_TRUE(watch_until([&] { return !playing(); }, 20 * 50));
    EXPECT_EQ(manager().gamestate, GameState::Win);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        // Nodes 0 and 1 are the warm-up beats, so case 0 is the hop onto node 2, from 1.5 s to 1.7
        // s.
        const int target = static_cast<int>(i) + 2;
        // Checked first because operator[] would insert a height of 0 for a hop that was not seen.
        ASSERT_TRUE(height_of.contains(target));
        EXPECT_NEAR(height_of[target], cases[i].expected, 1e-4f);
        EXPECT_NEAR(duration_of[target], cases[i].gap, 1e-4f);
    }
}

TEST_F(Hops, BallNeverRisesAboveTheHighestHop) {
    // The gaps of 3.0 s and 2.7 s are both longer than the 2.0 s that already reaches the highest
    // height, so an uncapped hop would show here.
    start({1.0f, 4.0f, 4.3f, 7.0f, 7.2f});
    float highest = 0.0f;
    ASSERT_TRUE(steer_until(
        [&] {
            highest = std::max(highest, ball_position().y);
            return !playing();
        },
        20 * 50));
    EXPECT_LE(highest, k_max_height + 1e-5f);
    // The height is sampled once per frame and the peak can fall between two samples, hence the
    // margin. Without this lower bound a ball that hardly hopped would pass too.
    EXPECT_GT(highest, k_max_height - 0.05f);
}

TEST_F(Hops, FirstHopIsTimedFromTheTapAndTheSecondMeetsTheSong) {
    use_beat_map(beat_map_text(even_beats(12, 1.5f, 0.5f)));
    open_play_screen();
    std::vector<double> moments;
    ball().touchdown_listener = [&](const Ball_Controll::Touchdown& t) {
        touchdowns.push_back(t);
        // A touchdown falls inside a frame; taking the lag off the frame's time gives its exact
        // moment, which the 1e-4 tolerance below needs.
        moments.push_back(world().time.time - world().time.moment_lag);
    };
    tap_start();
    const double tapped = world().time.time;  // the click came in the frame tap_start() ended with
    finger_down();
    ASSERT_TRUE(steer_until([&] { return touchdowns.size() >= 2; }, 5 * 50));
    EXPECT_NEAR(moments[0] - tapped, 1.5, 1e-4) << "the first hop lasts nodes[0].time from the tap";
    const double frame = hb().config().step_seconds;
    EXPECT_LE(touchdowns[0].song_time, 1.5 - k_delay_audio + 1e-4) << "the song started an audio delay later";
    // The song can start up to a frame after its delay has run out, so its clock may read that
    // much less at the touchdown, but not more.
    EXPECT_GE(touchdowns[0].song_time, 1.5 - k_delay_audio - frame);
    // The second hop starts at about 1.5 - k_delay_audio on the song's clock and still ends at
    // 2.0, so it lasts the 0.5 s gap plus the delay.
    EXPECT_NEAR(touchdowns[1].song_time, 2.0, 1e-5) << "the second hop absorbs the difference";
}

struct NoTimeCase {
    const char* name;
    std::vector<float> times;
    int node;  // the beat whose hop has no time left
    float time;  // its time, set after the load (a beat map with it is refused)
};

TEST_F(Hops, HopWithNoTimeLeftLandsAtOnce) {
    const NoTimeCase cases[] = {
        {"two beats at the same time", {1.0f, 1.5f, 2.0f, 2.2f, 2.5f, 3.0f, 3.5f}, 3, 2.0f},
        {"a beat before the one before it", {1.0f, 1.5f, 2.0f, 2.2f, 2.5f, 3.0f, 3.5f}, 3, 1.9f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases share one fixture, and touchdowns are looked up by node number below, which
        // only works if the list starts empty.
        touchdowns.clear();
        duration_of.clear();
        // Node 2 is at 2.0 s, so moving node 3 from 2.2 s to 2.0 or 1.9 leaves its hop 0 or -0.1
        // s.
        start(c.times, [&] { manager().nodes[static_cast<std::size_t>(c.node)].time = c.time; });
        // Node 3 is the fourth touchdown, so the list must hold more than 3. Leaving Playing also
        // ends the wait, and the assertion below then reports the missing touchdown.
        ASSERT_TRUE(steer_until([&] { return touchdowns.size() > static_cast<std::size_t>(c.node) || !playing(); },
                                10 * 50));
        ASSERT_GT(touchdowns.size(), static_cast<std::size_t>(c.node));
        const auto& before = touchdowns[static_cast<std::size_t>(c.node - 1)];
        const auto& at_once = touchdowns[static_cast<std::size_t>(c.node)];
        EXPECT_EQ(at_once.node, c.node);
        EXPECT_EQ(at_once.song_time, before.song_time) << "same moment as the touchdown before";
        EXPECT_GE(at_once.song_time, static_cast<double>(at_once.beat_time)) << "never before its beat";
        EXPECT_EQ(duration_of[c.node], 0.0f) << "no negative duration is passed on";
    }
}

TEST_F(Hops, MissPausesTheSongDropsTheBallAndThenOpensTheRevivalOffer) {
    double fell_at = 0.0;
    start(even_beats(30, 1.0f, 0.5f));
    // Replaces the listener that start() installed, in time because the first beat is a second
    // away. fell_at is overwritten at each touchdown, so it ends up holding the moment of the
    // miss.
    ball().touchdown_listener = [&](const Ball_Controll::Touchdown& t) {
        touchdowns.push_back(t);
        fell_at = world().time.time - world().time.moment_lag;
    };
    const int k = 8;
    ASSERT_TRUE(steer_until([&] { return !playing(); }, 20 * 50, k));
    finger_up();
    ASSERT_EQ(manager().gamestate, GameState::End);
    ASSERT_FALSE(touchdowns.empty());
    EXPECT_EQ(touchdowns.back().node, k);
    // A miss is reported as a touchdown too, told apart only by `grounded`.
    EXPECT_FALSE(touchdowns.back().grounded);
    EXPECT_FALSE(manager().audio->is_playing());
    EXPECT_NEAR(manager().audio->time(), manager().nodes[k].time, 1e-5) << "paused where the beat was";
    // Tiles 0 to 7 were landed on at 5 points each, which makes 40.
    EXPECT_EQ(ui().Score, 5 * k) << "nothing is scored for the missed tile";

    // The drop takes a second; then the ball's visuals go and the offer opens, in the same frame.
    ASSERT_TRUE(hb().step_until([&] { return shown("pn_revival"); }, 2 * 50));
    const double after = world().time.time - fell_at;
    EXPECT_GE(after, 1.0 - 1e-6);
    // The panel is only looked for at the end of a frame, so it can be seen up to one frame late.
    EXPECT_LT(after, 1.0 + hb().config().step_seconds);
    EXPECT_FLOAT_EQ(ball_position().y, -5.0f);
    EXPECT_FALSE(ball().object()->child(0)->active_self());
    EXPECT_FALSE(ball().object()->child(1)->active_self());
    hb().step(100);
    EXPECT_NEAR(manager().audio->time(), manager().nodes[k].time, 1e-5) << "the song stays paused";
}

TEST_F(Hops, RevivedOnTheLastTileTheNextTapJumpsOntoTheFinish) {
    const std::vector<float> times = even_beats(8, 1.0f, 0.5f);
    const int last = static_cast<int>(times.size()) - 1;
    start(times);
    ASSERT_TRUE(steer_until([&] { return !playing(); }, 10 * 50, last));
    finger_up();
    ASSERT_EQ(manager().gamestate, GameState::End);
    ASSERT_TRUE(hb().step_until([&] { return shown("pn_revival"); }, 2 * 50));
    tap_ui("pn_revival/btn_revival");
    ASSERT_TRUE(hb().step_until([&] { return shown("pn_taptostart"); }, 50));
    // The revival has already moved the target past the missed tile 7, so countHop is 8, the
    // number of nodes.
    ASSERT_EQ(ball().countHop, last + 1) << "no node is left to hop to";

    tap_start();
    // With no node left, the tap itself wins the run; no further touchdown is needed.
    EXPECT_EQ(manager().gamestate, GameState::Win);
    ASSERT_TRUE(hb().step_until([&] { return shown("pn_endgame"); }, 5 * 50));
    EXPECT_EQ(ui().Score, 5 * last) << "the missed last tile scores nothing";
    EXPECT_EQ(manager().count_star, 2) << "nor is its star collected";
    // The miss on the last tile is counted among the eight, and the jump onto the finish adds
    // none.
    EXPECT_EQ(touchdowns.size(), times.size());
}

TEST_F(Hops, LastTouchdownJumpsOntoTheFinishAndTheResultsOpenThreeSecondsLater) {
    const std::vector<float> times = even_beats(8, 1.0f, 0.5f);
    start(times);
    ASSERT_TRUE(steer_until([&] { return !playing(); }, 10 * 50));
    ASSERT_EQ(manager().gamestate, GameState::Win);
    EXPECT_EQ(manager().count_star, 3) << "the third star lies on the last tile";
    EXPECT_EQ(ui().Score, 5 * 7) << "the last touchdown scores nothing";
    const glm::vec3 finish = manager().hopFinish->world_position();
    EXPECT_EQ(finish, glm::vec3(0.0f, k_pos_curent.y, times.back() * k_speednode + 15.0f));

    const double landed = touchdowns.back().song_time;  // the song keeps playing: use it as the clock
    // The jump from the last tile to the platform takes one second, so the ball should have just
    // arrived.
    hb().step_until([&] { return manager().audio->time() >= landed + 1.0; }, 100);
    EXPECT_NEAR(ball_position().x, finish.x, 1e-4f);
    EXPECT_NEAR(ball_position().z, finish.z, 1e-4f);
    EXPECT_LE(ball_position().y, 0.35f) << "on the platform, at most a frame into the next bounce";

    float bounce = 0.0f;
    // Watches the next second only, which holds a full bounce, and keeps the highest sample.
    hb().step_until(
        [&] {
            bounce = std::max(bounce, ball_position().y);
            return manager().audio->time() >= landed + 2.0;
        },
        100);
    EXPECT_NEAR(bounce, 4.0f, 0.05f) << "bounces 4 units high";
    EXPECT_EQ(manager().gamestate, GameState::Win);

    hb().step_until([&] { return shown("pn_endgame"); }, 5 * 50);
    const double opened = manager().audio->time();
    // One second for the jump and three for the wait, give or take the frame in which the panel is
    // noticed.
    EXPECT_NEAR(opened, landed + 1.0 + 3.0, hb().config().step_seconds + 1e-6);
    EXPECT_EQ(manager().gamestate, GameState::Ready);
    EXPECT_FALSE(ball().object()->active_self());
    hb().step(60);
    EXPECT_EQ(world().tweens().active_count(), 0u) << "the bouncing has ended";
}

}  // namespace
