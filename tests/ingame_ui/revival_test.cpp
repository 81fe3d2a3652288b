// The tap-to-start panel and the revival offer: countdown, decline button, video results, resuming.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/io/log.h"
#include "engine/ui/image.h"
#include "ingame_ui/ui_fixture.h"
#include "menu/controll_menu.h"

namespace {

using ingame_ui_test::PlayScreenUi;

// Reaches the offer by letting the ball fall in a real run, except where a test calls Show_Revival
// directly. Later steps use screen taps, so the buttons and their wiring are covered along with
// the logic.
struct RevivalOffer : PlayScreenUi {};

// The number is 5 minus the whole seconds passed: frame 99 is 1.98 s and still shows 4, frame 100
// is 2 s and shows 3 together with the decline button. At frame 250 the number and the ring reach
// zero together and stay there.
TEST_F(RevivalOffer, CountsFiveToZeroShowsDeclineAfterTwoSecondsAndThenJustWaits) {
    fall_into_revival_offer();
    EXPECT_TRUE(ui().pn_revival->active_self());
    EXPECT_EQ(text_of(ui().txt_countdown), "5");
    EXPECT_FLOAT_EQ(ui().img_revival->fill_amount, 1.0f);
    EXPECT_FALSE(ui().btn_norevival->active_self());

    // Frames since the frame the offer opened in, at 50 frames per second: each change lands on its frame,
    // not one later.
    struct Sample {
        int frame;
        const char* number;
        bool decline_shown;
        bool ring_empty;
    };
    const Sample samples[] = {
        {25, "5", false, false},  {49, "5", false, false}, {50, "4", false, false},  {99, "4", false, false},
        {100, "3", true, false},  {150, "2", true, false}, {200, "1", true, false},  {249, "1", true, false},
        {250, "0", true, true},   {300, "0", true, true},  {450, "0", true, true},
    };
    // The sample table is written in frames, so it holds only for a step of 0.02 s.
    ASSERT_FLOAT_EQ(hb().config().step_seconds, 0.02f);
    int now = 0;
    for (const Sample& s : samples) {
        SCOPED_TRACE("frame " + std::to_string(s.frame));
        // Steps just the distance from the previous sample, which requires the table to be in
        // ascending order.
        hb().step(s.frame - now);
        now = s.frame;
        EXPECT_EQ(text_of(ui().txt_countdown), s.number);
        EXPECT_EQ(ui().btn_norevival->active_self(), s.decline_shown);
        // Compared with exactly zero: at frame 249 a sliver of the ring must remain.
        EXPECT_EQ(ui().img_revival->fill_amount == 0.0f, s.ring_empty);
    }
    // The ring is empty, and nothing happened on its own: the offer waits for the player's choice.
    EXPECT_FLOAT_EQ(ui().img_revival->fill_amount, 0.0f);
    EXPECT_TRUE(ui().pn_revival->active_self());
    EXPECT_FALSE(ui().pn_endgame->active_self());
    EXPECT_FALSE(ui().pn_taptostart->active_self());
    EXPECT_EQ(manager().gamestate, GameState::End);
}

TEST_F(RevivalOffer, RingDrainsWithTheFrameTime) {
    wait_for_song();
    ui().Show_Revival();
    step_seconds(2.5f);
    // Half of the five seconds leaves half of the ring. The tolerance of 0.01 equals 0.05 s, or
    // two and a half frames.
    EXPECT_NEAR(ui().img_revival->fill_amount, 0.5f, 0.01f);
}

TEST_F(RevivalOffer, EveryVideoResultRevivesOnTheMissedTileAndTheNextTapResumes) {
    const engine::RewardedResult results[] = {engine::RewardedResult::Finished, engine::RewardedResult::Skipped,
                                              engine::RewardedResult::Failed};
    for (engine::RewardedResult result : results) {
        SCOPED_TRACE(engine::to_string(result));
        // Each video result gets a fresh play screen, so a revival from the previous round cannot
        // influence it.
        TearDown();
        SetUp();
        fall_into_revival_offer();
        // After the fall countHop is already one past the missed tile. It is read before the
        // revival so that the position and the resumed count can be checked against it.
        const int missed = ball().countHop - 1;
        hb().rewarded_ads().queue_result(result);
        tap("pn_revival/btn_revival");
        ASSERT_TRUE(hb().step_until([&] { return !ui().pn_revival->active_self(); }, 10));
        EXPECT_EQ(manager().gamestate, GameState::Ready);
        // The flag tells the next start tap to continue the run rather than begin a new one, and
        // that tap clears it.
        EXPECT_TRUE(ui().revival);
        EXPECT_TRUE(ui().pn_taptostart->active_self());
        EXPECT_FLOAT_EQ(ball().object()->world_position().x,
                        manager().list_posx_revival.at(static_cast<std::size_t>(missed)));

        tap("pn_taptostart");
        EXPECT_EQ(manager().gamestate, GameState::Playing);
        EXPECT_FALSE(ui().pn_taptostart->active_self());
        // The resumed run is under way: a later start tap is a fresh run again.
        EXPECT_FALSE(ui().revival);
        EXPECT_EQ(ball().countHop, missed + 1);
    }
}

TEST_F(RevivalOffer, ReviveButtonDoesNothingWhileNoVideoIsReady) {
    fall_into_revival_offer();
    hb().rewarded_ads().set_ready("rewardedVideo", false);
    tap("pn_revival/btn_revival");
    hb().step(5);
    EXPECT_TRUE(ui().pn_revival->active_self());
    EXPECT_EQ(manager().gamestate, GameState::End);
    // The tap must not even open a video, besides leaving the offer and the game state as they
    // were.
    EXPECT_TRUE(hb().rewarded_ads().shown().empty());
}

TEST_F(RevivalOffer, SecondFallInTheSameRunOpensTheOfferAfresh) {
    fall_into_revival_offer();
    // Three seconds in, the number is down to 2 and the decline button is out, so the second offer
    // has something to reset.
    step_seconds(3.0f);
    tap("pn_revival/btn_revival");
    ASSERT_TRUE(hb().step_until([&] { return ui().pn_taptostart->active_self(); }, 10));
    tap("pn_taptostart");
    // Still not steering: the ball hops on from the tile it revived on and comes down beside a later one.
    ASSERT_TRUE(hb().step_until([&] { return ui().pn_revival->active_self(); }, 60 * 50));
    EXPECT_EQ(text_of(ui().txt_countdown), "5");
    EXPECT_FLOAT_EQ(ui().img_revival->fill_amount, 1.0f);
    EXPECT_FALSE(ui().btn_norevival->active_self());
    // Shows that the second countdown also runs from its own start: after 1.1 s it has lost one
    // second.
    step_seconds(1.1f);
    EXPECT_EQ(text_of(ui().txt_countdown), "4");
}

TEST_F(RevivalOffer, DecliningShowsTheResultsAndHidesTheCurrentStarAndDiamond) {
    fall_into_revival_offer();
    // Slightly more than the two seconds after which the decline button can be tapped.
    step_seconds(2.1f);
    tap("pn_revival/btn_norevival");
    EXPECT_FALSE(ui().pn_revival->active_self());
    EXPECT_TRUE(ui().pn_endgame->active_self());
    EXPECT_EQ(manager().gamestate, GameState::End);
    // The run may have ended before a star or diamond was placed, so either pointer can be empty.
    if (manager().star) {
        EXPECT_FALSE(manager().star->active_self());
    }
    if (manager().diamond) {
        EXPECT_FALSE(manager().diamond->active_self());
    }
    // The ball's first two children are switched off while the ball object itself remains.
    for (std::size_t i = 0; i < 2; ++i) EXPECT_FALSE(ball().object()->child(i)->active_self());
}

// Covers the start panel from a new screen and after a declined revival, including the ways out to
// the menu.
struct TapToStart : PlayScreenUi {};

TEST_F(TapToStart, DoesNothingUntilTheBeatMapAndTheAudioHaveLoaded) {
    ASSERT_FALSE(manager().IsSongReady());
    // Called directly while loading is still under way: the panel stays up and the state stays
    // Ready, so the start can be tried again.
    ui().btn_tapStart();
    EXPECT_TRUE(ui().pn_taptostart->active_self());
    EXPECT_EQ(manager().gamestate, GameState::Ready);

    wait_for_song();
    hb().tap({30.0f, 930.0f});  // the whole screen is the start button, the HUD's corner included
    EXPECT_FALSE(ui().pn_taptostart->active_self());
    EXPECT_EQ(manager().gamestate, GameState::Playing);
}

TEST_F(TapToStart, RestartAfterADeclinedRunStartsAFreshRun) {
    fall_into_revival_offer();
    step_seconds(2.1f);
    tap("pn_revival/btn_norevival");
    ASSERT_TRUE(ui().pn_endgame->active_self());
    tap("pn_endgame/btn_restart");
    EXPECT_FALSE(ui().pn_endgame->active_self());
    EXPECT_TRUE(ui().pn_taptostart->active_self());
    EXPECT_EQ(ui().Score, 0);
    EXPECT_EQ(text_of(ui().txtScore_curent), "0");
    EXPECT_FALSE(ui().revival);

    // A restart needs the song to be ready again before the start tap is accepted.
    wait_for_song();
    tap("pn_taptostart");
    EXPECT_EQ(manager().gamestate, GameState::Playing);
    EXPECT_EQ(ball().countHop, 0);  // ReadyGame's first hop, to node 0
}

TEST_F(TapToStart, BackToMenuHidesThePlayAreaAndShowsTheMenu) {
    engine::SceneObject* menu = hb().world().create_object("ZedurorGame");
    menu->add_component<ControllMenu>();
    // Starting hidden means that the final check can pass only if going back switched the menu on.
    menu->set_active(false);
    fall_into_revival_offer();
    step_seconds(2.1f);
    tap("pn_revival/btn_norevival");
    tap("pn_endgame/btn_menu");
    EXPECT_FALSE(manager().GamePlay->active_self());
    EXPECT_FALSE(ui().pn_endgame->active_self());
    EXPECT_TRUE(menu->active_self());
}

// A missing menu does not stop the rest of the exit: the play area and the results still close,
// and exactly one error is logged.
TEST_F(TapToStart, BackWithoutAMenuSaysSoAndLeavesTheResults) {
    fall_into_revival_offer();
    step_seconds(2.1f);
    tap("pn_revival/btn_norevival");
    std::vector<std::string> errors;
    int sub = engine::log::subscribe([&](engine::LogLevel level, const std::string& line) {
        if (level == engine::LogLevel::Error) errors.push_back(line);
    });
    tap("pn_endgame/btn_menu");
    // Ends the subscription before the checks, as the callback writes into a local vector.
    engine::log::unsubscribe(sub);
    EXPECT_FALSE(manager().GamePlay->active_self());
    EXPECT_FALSE(ui().pn_endgame->active_self());
    EXPECT_EQ(errors, std::vector<std::string>{"Game_UI: no menu to go back to"});
}

}  // namespace
