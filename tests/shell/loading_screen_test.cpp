// The loading screen through the real menu: its count, the play scene loaded once per app run and shown
// again afterwards, and a fresh count each time it is shown.
#include "menu/menu_fixture.h"

#include "engine/core/scene.h"
#include "engine/ui/image.h"
#include "gameplay/game_manager.h"
#include "gameplay/game_ui.h"
#include "scenes/scenes.h"
#include "shell/loading_gameplay.h"

namespace {

using menu_test::MenuTest;

// Drives the loading screen by tapping song rows in the real menu and stepping the app frame by
// frame. A tap shows the screen, its label counts up for two seconds, and at 100% the play area
// replaces both the screen and the menu. The helpers look the component up at the moment of the
// call, so a test reads the state the last step left behind. start() has to come before a tap, and
// songs() before start() where a test needs a known list.
struct LoadingScreen : MenuTest {
    Loading_GamePLay& loading() { return *menu().LoadingGame->get_component<Loading_GamePLay>(); }
    std::string label() { return loading().txt_load->text(); }
    float fill() { return loading().img_load->fill_amount; }
    void play_row(int index) { tap(row(menu().contentUS, index)->btnType[0]); }
};

TEST_F(LoadingScreen, CountsInTwentyStepsOfATenthOfASecondThenLoadsThePlayScene) {
    songs(menu_test::free_songs({"US", "US"}));
    start();
    // Press and release get a frame each instead of going through tap(), so the click falls in a
    // known step and frame 0 of the count below is exact.
    hb().finger_down(engine::UiEvents::screen_center_of(*row(menu().contentUS, 1)->btnType[0]));
    step();
    hb().finger_up(engine::UiEvents::screen_center_of(*row(menu().contentUS, 1)->btnType[0]));
    step();  // the click: the screen shows and counts from 0 %
    ASSERT_TRUE(shown(menu().LoadingGame));
    EXPECT_EQ(label(), "0%");
    EXPECT_FLOAT_EQ(fill(), 0.0f);
    EXPECT_EQ(record().lastSongPlay, 1);
    EXPECT_FALSE(menu().audioBG->is_playing()) << "the menu music waits, paused";

    // Every label the screen shows, in order, and the frame it first shows.
    std::vector<std::string> labels{label()};
    std::vector<int> at{0};
    // A tenth of a second is 5 frames, so 20 steps end at frame 100; the limit of 110 leaves two
    // steps of slack.
    for (int frame = 1; frame <= 5 * 22 && shown(menu().LoadingGame); ++frame) {
        step();
        if (labels.back() != label()) {
            labels.push_back(label());
            at.push_back(frame);
        }
    }
    // 0% is already in the list, so 20 steps give 21 labels. The assert also guards the fixed
    // indexes below.
    ASSERT_EQ(labels.size(), 21u);
    EXPECT_EQ(labels[1], "5%");
    EXPECT_EQ(at[1], 5) << "after a tenth of a second";
    EXPECT_EQ(labels[10], "50%");
    EXPECT_EQ(labels[20], "100%");
    EXPECT_EQ(at[20], 100) << "after two seconds";
    for (const std::string& l : labels) EXPECT_LE(std::stoi(l), 100) << l;
    EXPECT_TRUE(gameplay_loaded(world()));
    EXPECT_FALSE(shown(menu().LoadingGame)) << "the play area hides it";
    EXPECT_FALSE(shown(menu().object()));
    EXPECT_FALSE(shown(menu().BG));
    EXPECT_TRUE(shown(Game_Manager::Instance()->GamePlay));
    ASSERT_TRUE(hb().step_until([&] { return Game_Manager::Instance()->IsSongReady(); }, 50));
    EXPECT_EQ(Game_Manager::Instance()->audio->clip()->name(), menu_test::k_demo[1]);
}

TEST_F(LoadingScreen, ASecondSongOfTheRunShowsThePlayAreaAgainWithoutLoadingAScene) {
    songs(menu_test::free_songs({"US", "US"}));
    start();
    play_row(0);
    // The order inside the condition matters: Game_Manager::Instance() is only dereferenced once
    // the play scene is there.
    ASSERT_TRUE(hb().step_until([&] { return gameplay_loaded(world()) && Game_Manager::Instance()->IsSongReady(); },
                                50 * 5));
    engine::Scene* scene = world().find_scene(k_gameplay_scene);
    engine::SceneObject* play_area = Game_Manager::Instance()->GamePlay;
    Game_UI::Instance()->Back_menu();
    step();
    ASSERT_TRUE(shown(menu().object()));

    play_row(1);
    EXPECT_EQ(label(), "0%") << "a fresh count";
    EXPECT_FLOAT_EQ(fill(), 0.0f);
    step_seconds(2.2f);
    EXPECT_EQ(world().find_scene(k_gameplay_scene), scene) << "no scene load";
    EXPECT_EQ(Game_Manager::Instance()->GamePlay, play_area);
    EXPECT_TRUE(shown(play_area));
    EXPECT_FALSE(shown(menu().object()));
    ASSERT_TRUE(hb().step_until([&] { return Game_Manager::Instance()->IsSongReady(); }, 50));
    EXPECT_EQ(Game_Manager::Instance()->audio->clip()->name(), menu_test::k_demo[1]);
}

TEST_F(LoadingScreen, HiddenBeforeTheEndItStopsAndShownAgainItStartsFromZero) {
    start();
    play_row(0);
    step_seconds(1.0f);
    const std::string halfway = label();
    EXPECT_NE(halfway, "0%");
    menu().LoadingGame->set_active(false);
    // Two seconds would be more than enough to finish the count if it went on while hidden.
    step_seconds(2.0f);
    EXPECT_FALSE(gameplay_loaded(world()));
    menu().LoadingGame->set_active(true);
    // No frame is stepped between showing and reading, so the reset has to happen in the act of
    // showing.
    EXPECT_EQ(label(), "0%");
    EXPECT_FLOAT_EQ(fill(), 0.0f);
    step_seconds(2.2f);
    EXPECT_TRUE(gameplay_loaded(world()));
}

TEST_F(LoadingScreen, ItsMessagesGoToTheMenusMessagePanel) {
    start();
    ASSERT_TRUE(LoadGameplay::Instance);
    LoadGameplay::Instance->MessengerError();
    EXPECT_EQ(message(), "Internet connection error!");
    LoadGameplay::Instance->LoadFail();
    EXPECT_EQ(message(), "Song load fail!");
}

}  // namespace
