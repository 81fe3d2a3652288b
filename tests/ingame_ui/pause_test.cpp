// Pausing a run with the back key (or P): the song, the ball and the revival countdown hold exactly as when
// the app is sent away; the key again (or Resume) goes on from there, Menu ends the run.
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/text.h"
#include "gameplay/play_screen_fixture.h"
#include "gameplay/pause_game.h"
#include "menu/controll_menu.h"

namespace {

using play_screen::PlayScreen;

// A snapshot of the three things a pause must hold: the song position, the game clock and the
// ball.
struct Held {
    double song = 0.0;
    double game_time = 0.0;
    glm::vec3 ball{0.0f};
};

// Plays real runs with a simulated finger and compares snapshots taken before and after a stretch
// of held frames. The helpers count frames at 50 per second, so a limit such as 20 * 50 means
// twenty seconds.
struct Pause : PlayScreen {
    Held now() { return {manager().audio->time(), world().time.time, ball_position()}; }
    // Exact equality is intended even for floating-point values: a held run must not move by the
    // smallest amount.
    void expect_held(const Held& before) {
        const Held after = now();
        EXPECT_EQ(after.song, before.song);
        EXPECT_EQ(after.game_time, before.game_time);
        EXPECT_EQ(after.ball, before.ball);
    }
    // The key is queued first and handled in the frame stepped after it, so a press also costs one
    // frame of game time.
    void press(engine::Key key) {
        hb().key_press(key);
        hb().step();
    }
};

TEST_F(Pause, TheKeyMidHopHoldsTheRunAndTheKeyAgainResumesThatHopOnItsBeat) {
    // Both keys go through the same run, and each pass ends at the menu so that the next can open
    // the play screen anew.
    for (engine::Key key : {engine::Key::Escape, engine::Key::P}) {
        SCOPED_TRACE(key == engine::Key::P ? "P" : "Escape");
        open_play_screen();
        std::vector<Ball_Controll::Touchdown> touchdowns;
        ball().touchdown_listener = [&](const Ball_Controll::Touchdown& t) { touchdowns.push_back(t); };
        tap_start();
        finger_down();
        // Waits for a moment in mid-air on the hop towards node 6, where a pause that restarted or
        // skipped the hop would show.
        ASSERT_TRUE(steer_until([&] { return ball().countHop == 6 && ball().isJump && ball_position().y > 0.3f; },
                                20 * 50));
        const std::size_t landed = touchdowns.size();
        press(key);
        ASSERT_TRUE(shown("pn_pause"));
        EXPECT_EQ(find("GamePlay/Canvas_GamePlay/pn_pause/card/txt_paused")->get_component<engine::Text>()->text(),
                  "PAUSED");
        const Held before = now();
        for (int i = 0; i < 250; ++i) steer_step();  // five seconds, the finger still moving
        expect_held(before);
        EXPECT_EQ(touchdowns.size(), landed);

        press(key);
        EXPECT_FALSE(shown("pn_pause"));
        ASSERT_TRUE(steer_until([&] { return touchdowns.size() > landed; }, 2 * 50));
        // The index is the number of landings before the pause, so this is the first landing after
        // it.
        const Ball_Controll::Touchdown& t = touchdowns[landed];
        EXPECT_EQ(t.node, 6) << "the same hop, not a new one";
        EXPECT_TRUE(t.grounded);
        // The landing has to match its beat to a millionth of a second, which fails if the song
        // and the hop were held for different lengths of time.
        EXPECT_LT(std::abs(t.song_time - static_cast<double>(t.beat_time)), 1e-6);
        finger_up();
        ui().Back_menu();
        hb().step();
    }
}

// Split timing: 59 frames plus the key's own frame make 60, or 1.2 s. The decline button is due at
// 100 frames, so 40 remain after resuming.
TEST_F(Pause, DuringTheRevivalOfferTheCountdownHoldsAndResumeGoesOnWithItsRemainingTime) {
    open_play_screen();
    tap_start();
    finger_down();
    ASSERT_TRUE(steer_until([&] { return manager().gamestate == GameState::End; }, 30 * 50, 8));
    finger_up();
    ASSERT_TRUE(hb().step_until([&] { return shown("pn_revival"); }, 2 * 50));
    hb().step(59);  // 1.2 s of the 5 s countdown with the frame of the key
    press(engine::Key::Escape);
    ASSERT_TRUE(shown("pn_pause"));
    const float fill = ui().img_revival->fill_amount;
    const std::string text = ui().txt_countdown->text();
    // Ten seconds, twice the whole countdown, so a clock that ran on would have emptied the ring
    // and shown the decline button.
    hb().step(500);
    EXPECT_EQ(ui().img_revival->fill_amount, fill);
    EXPECT_EQ(ui().txt_countdown->text(), text);
    EXPECT_FALSE(shown("pn_revival/btn_norevival"));

    tap_ui("pn_pause/card/btn_resume");
    hb().step();
    EXPECT_FALSE(shown("pn_pause"));
    // The decline button comes once 2 s of the countdown have passed: 0.8 s of frames after the resume.
    int frames = 1;
    // The limit of 200 frames ends the loop if the button does not appear, and the count below
    // then fails.
    while (!shown("pn_revival/btn_norevival") && frames < 200) {
        hb().step();
        ++frames;
    }
    EXPECT_EQ(frames, 40);
}

TEST_F(Pause, OnlyARunOrARevivalOfferCanBePausedAndMenuEndsTheRun) {
    open_play_screen();
    press(engine::Key::Escape);
    EXPECT_FALSE(shown("pn_pause")) << "nothing runs before the start tap";
    tap_start();
    hb().step(20);
    press(engine::Key::Escape);
    ASSERT_TRUE(shown("pn_pause"));
    tap_ui("pn_pause/card/btn_menu");
    hb().step();
    EXPECT_FALSE(find("GamePlay")->active_in_hierarchy());
    EXPECT_FALSE(manager().audio->is_playing());
    // The time scale belongs to the world rather than to the run, so leaving through the menu has
    // to restore it.
    EXPECT_EQ(world().time.time_scale, 1.0f) << "nothing stays held";
}

TEST_F(Pause, SendingTheAppAwayShowsThePanelOverTheHeldRunAndComingBackGoesOn) {
    open_play_screen();
    tap_start();
    finger_down();
    hb().step(30);
    // The panel is expected without a frame in between, as the app's pause call itself brings it
    // up.
    hb().set_app_paused(true);
    EXPECT_TRUE(shown("pn_pause"));
    hb().set_app_paused(false);
    EXPECT_FALSE(shown("pn_pause"));
    // Taken after the return, so that one frame is enough to prove the song is moving again.
    const double song = manager().audio->time();
    hb().step();
    EXPECT_GT(manager().audio->time(), song);

    // Paused by the player first: coming back keeps the player's pause.
    press(engine::Key::Escape);
    hb().set_app_paused(true);
    hb().set_app_paused(false);
    // A pause that came from the player outlives the trip to the background and needs the player's
    // own key to end.
    EXPECT_TRUE(shown("pn_pause"));
    press(engine::Key::Escape);
    EXPECT_FALSE(shown("pn_pause"));
}

TEST_F(Pause, TheTapToStartCatcherShowsNoPressedLookUnderTheFinger) {
    open_play_screen();
    engine::SceneObject* panel = find("GamePlay/Canvas_GamePlay/pn_taptostart");
    auto* catcher = panel->get_component<engine::Button>();
    // The finger goes down and is not lifted, which keeps the button in its pressed state for the
    // checks.
    hb().finger_down(panel->get_component<engine::UiRect>()->screen_rect().center());
    hb().step();
    // Without a confirmed press, the normal tint below would prove nothing.
    ASSERT_TRUE(catcher->is_pressed());
    EXPECT_EQ(catcher->tint(), catcher->normal_color) << "no darkened screen";
    EXPECT_FALSE(catcher->press_shrinks) << "the text stays where it is";
}

}  // namespace
