// The HUD: the score and its pop, the progress bar reset.
#include <gtest/gtest.h>

#include "engine/render/animator.h"
#include "engine/ui/image.h"
#include "ingame_ui/ui_fixture.h"

namespace {

using ingame_ui_test::PlayScreenUi;

// Calls the HUD's methods directly once the song has loaded, without playing a run, and reads the
// results from its public fields.
struct Hud : PlayScreenUi {};

TEST_F(Hud, ScoreGrowsByFiveAndPopsBackToIdle) {
    wait_for_song();
    ui().SetTextScore();
    ui().SetTextScore();
    EXPECT_EQ(ui().Score, 10);
    EXPECT_EQ(text_of(ui().txtScore_curent), "10");
    EXPECT_EQ(ui().anim_score->current_state(), "txt_scoregplay");
    // Fifteen frames are 0.3 s, enough for the pop to finish and hand over to the idle state.
    hb().step(15);
    EXPECT_EQ(ui().anim_score->current_state(), "txt_scoreidle");
    EXPECT_FLOAT_EQ(ui().txtScore_curent->object()->local_scale().x, 1.0f);
}

TEST_F(Hud, ScoreShowsZeroEachTimeThePlayAreaIsShownAgain) {
    wait_for_song();
    ui().SetTextScore();
    // Hiding first matters: the score is cleared when the play area becomes active again.
    manager().GamePlay->set_active(false);
    manager().GamePlay->set_active(true);
    EXPECT_EQ(ui().Score, 0);
    EXPECT_EQ(text_of(ui().txtScore_curent), "0");
}

TEST_F(Hud, ResetEmptiesTheBarAndHidesItsStarMarks) {
    wait_for_song();
    // Everything is set away from its reset value first, so the checks cannot pass on untouched
    // defaults.
    ui().count_barstar = 0.5f;
    ui().bar_star->fill_amount = 0.5f;
    for (engine::Image* mark : ui().list_Starbar) mark->object()->set_active(true);
    ui().reset_barstar();
    EXPECT_EQ(ui().count_barstar, 0.0f);
    EXPECT_EQ(ui().bar_star->fill_amount, 0.0f);
    // An empty list would let the loop below pass without checking a mark.
    ASSERT_EQ(ui().list_Starbar.size(), 3u);
    for (engine::Image* mark : ui().list_Starbar) EXPECT_FALSE(mark->object()->active_self());
}

}  // namespace
