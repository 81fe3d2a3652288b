// The app sent to the background in the middle of a run: nothing moves while it is away, and everything
// goes on from exactly where it stopped.
#include <gtest/gtest.h>

#include <string>

#include "engine/io/prefs.h"
#include "engine/tween/tween.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "gameplay/play_screen_fixture.h"

namespace {

using play_screen::PlayScreen;

struct Frozen {
    double song = 0.0;
    double game_time = 0.0;
    long long frames = 0;
    glm::vec3 ball{0.0f};
};

struct AppPause : PlayScreen {
    Frozen now() {
        return {manager().audio->time(), world().time.time, world().time.frame_count, ball_position()};
    }
    void expect_unchanged(const Frozen& before) {
        const Frozen after = now();
        EXPECT_EQ(after.song, before.song);
        EXPECT_EQ(after.game_time, before.game_time);
        EXPECT_EQ(after.frames, before.frames);
        EXPECT_EQ(after.ball, before.ball);
    }
    // Ten seconds of frames while the app is away.
    void away() {
        hb().set_app_paused(true);
        hb().step(500);
    }
};

TEST_F(AppPause, APauseMidHopResumesThatHopAndItsTouchdownMeetsItsBeat) {
    open_play_screen();
    std::vector<Ball_Controll::Touchdown> touchdowns;
    ball().touchdown_listener = [&](const Ball_Controll::Touchdown& t) { touchdowns.push_back(t); };
    tap_start();
    finger_down();
    // Half way up the hop toward node 6.
    ASSERT_TRUE(steer_until([&] { return ball().countHop == 6 && ball().isJump && ball_position().y > 0.3f; }, 20 * 50));
    const std::size_t landed = touchdowns.size();
    const Frozen before = now();
    engine::prefs().set_string(database::k_record_key, "");
    away();
    EXPECT_FALSE(engine::prefs().get_string(database::k_record_key).empty()) << "the pause saved the record";
    expect_unchanged(before);
    EXPECT_EQ(touchdowns.size(), landed);

    hb().set_app_paused(false);
    steer_step();
    EXPECT_DOUBLE_EQ(manager().audio->time(), before.song + hb().config().step_seconds) << "the song goes on";
    ASSERT_TRUE(steer_until([&] { return touchdowns.size() > landed; }, 2 * 50));
    const Ball_Controll::Touchdown& t = touchdowns[landed];
    EXPECT_EQ(t.node, 6) << "the same hop, not a new one";
    EXPECT_TRUE(t.grounded);
    EXPECT_GE(t.song_time, static_cast<double>(t.beat_time));
    EXPECT_LT(t.song_time - static_cast<double>(t.beat_time), 1e-6);
    EXPECT_EQ(manager().gamestate, GameState::Playing);
}

TEST_F(AppPause, APauseDuringTheRevivalCountdownKeepsItsRemainingTime) {
    open_play_screen();
    tap_start();
    finger_down();
    ASSERT_TRUE(steer_until([&] { return manager().gamestate == GameState::End; }, 30 * 50, 8));
    finger_up();
    ASSERT_TRUE(hb().step_until([&] { return shown("pn_revival"); }, 2 * 50));
    hb().step(60);  // 1.2 s of the 5 s countdown
    const float fill = ui().img_revival->fill_amount;
    const std::string text = ui().txt_countdown->text();
    ASSERT_FALSE(shown("pn_revival/btn_norevival"));
    const Frozen before = now();
    away();
    expect_unchanged(before);
    EXPECT_EQ(ui().img_revival->fill_amount, fill);
    EXPECT_EQ(ui().txt_countdown->text(), text);
    EXPECT_FALSE(shown("pn_revival/btn_norevival")) << "the countdown did not run while away";

    hb().set_app_paused(false);
    // The decline button comes once 2 s of the countdown have passed: 0.8 s after the return.
    int frames = 0;
    while (!shown("pn_revival/btn_norevival") && frames < 200) {
        hb().step();
        ++frames;
    }
    EXPECT_EQ(frames, 40);
}

}  // namespace
