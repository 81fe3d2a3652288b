// Song rows through the real menu scene: how a row draws its song, unlocking by diamonds and by video, the
// preview on the disc, the menu music when it moves to another song, and a song that cannot be loaded.
#include "menu/menu_fixture.h"

#include "engine/ui/image.h"
#include "gameplay/game_manager.h"
#include "scenes/scenes.h"

namespace {

using menu_test::MenuTest;
using menu_test::SongSpec;

// The songs cover each way a row can be locked. A test that needs other songs calls songs() again
// before start().
struct SongRow : MenuTest {
    // Song 0 free (US), 1 for 20 diamonds (US), 2 by video (US), 3 free (EDM), 4 of an unknown unlock kind (US).
    void SetUp() override {
        MenuTest::SetUp();
        songs({{"US"}, {"US", "diamond", 20}, {"US", "ads"}, {"EDM"}, {"US", "gift"}});
    }
    thanhSong* us(int index) { return row(menu().contentUS, index); }
};

TEST_F(SongRow, EachRowDrawsItsSongsStateFromTheRecord) {
    // Only song 0 gets values of its own; the other songs keep the state of a first run.
    stored_record({{"dataSong", song_records({{{"star", 2}, {"score", 740}}})}});
    start();
    thanhSong* free = us(0);
    EXPECT_EQ(free->txtUnlock->text(), "Band 0");
    EXPECT_EQ(free->txt_highscore->text(), "740") << "the player's best score";
    EXPECT_TRUE(shown(free->btnType[0]));
    EXPECT_FALSE(shown(free->btnType[1]));
    EXPECT_FALSE(shown(free->btnType[2]));
    EXPECT_TRUE(shown(free->imgLike));
    // Two earned stars, then an empty one.
    EXPECT_EQ(free->imgStar[0]->sprite, free->sprStar[1]);
    EXPECT_EQ(free->imgStar[1]->sprite, free->sprStar[1]);
    EXPECT_EQ(free->imgStar[2]->sprite, free->sprStar[0]);
    EXPECT_EQ(free->avaSong->color, engine::k_white);

    // btnType holds the play button at 0, the video button at 1 and the diamond button at 2.
    struct Case {
        int index;
        const char* text;
        int button;  // the unlock button shown, -1 none
        bool stars;
    } cases[] = {{1, "Unlock by Gem", 2, false}, {2, "Watch ads to unlock", 1, false}, {4, "", -1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        thanhSong* r = us(c.index);
        EXPECT_EQ(r->txtUnlock->text(), c.text);
        // Checks all three buttons, so a second one shown by mistake fails too. With -1 no index
        // matches, and all three must be hidden.
        for (int b = 0; b < 3; ++b) EXPECT_EQ(shown(r->btnType[static_cast<std::size_t>(b)]), b == c.button) << b;
        EXPECT_FALSE(shown(r->highscore));
        EXPECT_FALSE(shown(r->imgLike));
        EXPECT_FALSE(shown(r->Gift));
        // A locked song's disc is drawn at half brightness, a free one's in plain white.
        EXPECT_EQ(r->avaSong->color, engine::Color(0.5f, 0.5f, 0.5f, 1.0f));
        EXPECT_EQ(shown(r->star), c.stars) << "an unknown unlock kind keeps its stars group as it was";
    }
    EXPECT_EQ(us(1)->txtPriceDiamond->text(), "20");
}

TEST_F(SongRow, DiamondsUnlockASongWhenThereAreEnoughEvenToTheLastOne) {
    struct Case {
        int diamonds;
        bool unlocks;
    } cases[] = {{20, true}, {19, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.diamonds);
        quit();
        // Song 1 costs 20, so 20 is the smallest amount that buys it, leaving 0, and 19 is the
        // largest that does not.
        stored_record({{"diamond", c.diamonds}});
        start();
        tap(us(1)->btnType[2]);
        EXPECT_EQ(record().dataSong[1].unlock, c.unlocks);
        EXPECT_EQ(record().diamond, c.unlocks ? 0 : c.diamonds);
        EXPECT_EQ(menu().txtDiamond->text(), std::to_string(record().diamond));
        EXPECT_EQ(message(), c.unlocks ? "" : "Out of diamond");
        EXPECT_EQ(shown(us(1)->btnType[0]), c.unlocks);
        EXPECT_EQ(shown(us(1)->btnType[2]), !c.unlocks);
        EXPECT_FALSE(shown(menu().LoadingGame)) << "buying a song does not start it";
        // Only the refused purchase opens the message, so only then is there a panel to close.
        if (!c.unlocks) {
            tap(menu().panelOutOF->find_path("card/btn_close"));
            EXPECT_FALSE(shown(menu().panelOutOF));
        }
    }
}

TEST_F(SongRow, UnlockingTheCurrentSongByVideoStartsItButByDiamondsOnlyReadiesThePlayButton) {
    struct Case {
        const char* name;
        int current;  // lastSongPlay when the menu opens
        int unlock;   // the row unlocked
        bool starts;
    } cases[] = {
        {"current, by video", 2, 2, true},
        {"current, by diamonds", 1, 1, false},
        {"another song, by video", 0, 2, false},
        {"another song, by diamonds", 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        quit();
        // 50 diamonds cover the price of 20, so no case fails for want of them.
        stored_record({{"diamond", 50}, {"lastSongPlay", c.current}});
        start();
        // Switched off by hand, so that finding it on afterwards proves that the unlock did it.
        // That happens only when the unlocked song is the current one.
        menu().Playsong->interactable = false;
        // Song 1 is sold for diamonds, with its button at index 2, and song 2 is unlocked by a
        // video, with its button at index 1.
        tap(us(c.unlock)->btnType[c.unlock == 1 ? 2 : 1]);
        step();  // the video's result arrives a frame later
        EXPECT_TRUE(record().dataSong[static_cast<std::size_t>(c.unlock)].unlock);
        EXPECT_EQ(shown(menu().LoadingGame), c.starts);
        EXPECT_EQ(menu().Playsong->interactable, c.unlock == c.current);
        // Unlocking another song does not make it the current one.
        EXPECT_EQ(record().lastSongPlay, c.current);
        EXPECT_TRUE(shown(us(c.unlock)->btnType[0]));
    }
}

TEST_F(SongRow, AVideoThatIsNotFinishedLeavesTheSongLockedAndAFailedOneSaysSo) {
    struct Case {
        engine::RewardedResult result;
        const char* message;
    } cases[] = {{engine::RewardedResult::Skipped, ""}, {engine::RewardedResult::Failed, "Watch ads Failed!"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(engine::to_string(c.result));
        quit();
        start();
        // Queued after start() and before the tap, since the next video shown takes it.
        hb().rewarded_ads().queue_result(c.result);
        tap(us(2)->btnType[1]);
        step();
        EXPECT_FALSE(record().dataSong[2].unlock);
        EXPECT_TRUE(shown(us(2)->btnType[1]));
        EXPECT_EQ(message(), c.message);
    }
    // The last round's run is still open, with the message of the failed video on screen, so that
    // panel is closed before the next tap.
    hb().rewarded_ads().set_ready("rewardedVideo", false);
    tap(menu().panelOutOF->find_path("card/btn_close"));
    tap(us(2)->btnType[1]);
    EXPECT_TRUE(shown(menu().pn_noINternet));
    tap(menu().pn_noINternet->find_path("card/btn_close"));
    EXPECT_FALSE(shown(menu().pn_noINternet));
}

TEST_F(SongRow, ThePreviewOnTheDiscMovesTheMusicAndTheFrameToItsSong) {
    start();
    ASSERT_EQ(menu().lastMusic, 0);
    ASSERT_EQ(music(), menu_test::k_demo[0]);
    // The current song's disc does nothing; nor does a locked song's.
    tap(us(0)->avaSong->object());
    step();
    EXPECT_EQ(music(), menu_test::k_demo[0]);
    EXPECT_TRUE(shown(us(0)->imgKhung));
    tap(us(1)->avaSong->object());
    step();
    EXPECT_EQ(menu().lastMusic, 0);

    // The lock is lifted in the record alone, which the row does not notice by itself; checkStar()
    // makes it take up the new state.
    record().dataSong[1].unlock = true;
    us(1)->checkStar();
    tap(us(1)->avaSong->object());
    step();
    EXPECT_EQ(menu().lastMusic, 1);
    EXPECT_EQ(record().lastSongPlay, 1);
    EXPECT_EQ(menu().txtLastSong->text(), "Song 1");
    EXPECT_EQ(music(), menu_test::k_demo[1]);
    EXPECT_TRUE(menu().audioBG->is_playing());
    EXPECT_TRUE(shown(us(1)->imgKhung));
    // The row of the current song has its own play picture at index 1. Moving the music must give
    // it to song 1 and take it back from song 0.
    EXPECT_EQ(us(1)->imgbtnPlay->sprite, us(1)->sprbtnPlay[1]);
    EXPECT_FALSE(us(0)->imgKhung->object()->active_self());
    EXPECT_EQ(us(0)->imgbtnPlay->sprite, us(0)->sprbtnPlay[0]);
}

TEST_F(SongRow, MusicMovedToASongOfAHiddenListClearsTheShownRowsAndPlaysIt) {
    stored_record({{"dataSong", song_records({{{"like", true}}})}});
    start();
    tap_tab("LIKED");  // song 0's favourite row, current, then hidden again
    thanhSong* favourite = row(menu().contentFavorite, 0);
    ASSERT_TRUE(shown(favourite->imgKhung));
    tap_tab("US");
    ASSERT_TRUE(shown(us(0)->imgKhung));
    // Called directly because no row of song 3 can be tapped while the US list is open.
    menu().swapMusic(3);  // an "EDM" song: its list is not shown
    step();
    EXPECT_FALSE(us(0)->imgKhung->object()->active_self());
    // The hidden list cannot be judged with shown(), so the frame's own flag is read.
    EXPECT_TRUE(favourite->imgKhung->object()->active_self()) << "a hidden list keeps its marks until redrawn";
    EXPECT_EQ(menu().txtLastSong->text(), "Song 3");
    EXPECT_EQ(music(), menu_test::k_demo[3]);
    EXPECT_TRUE(menu().audioBG->is_playing());
}

TEST_F(SongRow, QuickPreviewChangesEndOnTheLastSongChosen) {
    // All three songs are free, since the disc of a locked song does not answer.
    songs(menu_test::free_songs({"US", "US", "US"}));
    start();
    tap(us(1)->avaSong->object());
    // The second tap is made by hand from a press, one frame and a release, which controls how
    // many frames pass between the two choices.
    hb().finger_down(engine::UiEvents::screen_center_of(*us(2)->avaSong->object()));
    step();  // the first song's load is still under way when the second one is asked for
    hb().finger_up(engine::UiEvents::screen_center_of(*us(2)->avaSong->object()));
    // Enough frames for both loads to end. The music must be that of song 2, even though song 1
    // was asked for first.
    step(3);
    EXPECT_EQ(menu().lastMusic, 2);
    EXPECT_EQ(music(), menu_test::k_demo[2]);
}

TEST_F(SongRow, ASongThatCannotBeLoadedIsListedButStartingItKeepsThePlayerInTheMenu) {
    // The fourth value names a song that does not exist. With no unlock kind and a price of 0 the
    // row is free, so its play button is there to be tapped.
    songs({{"US"}, {"US", "", 0, "nosuchsong"}});
    stored_record({{"diamond", 33}});
    start();
    ASSERT_NE(us(1), nullptr);
    tap(us(1)->btnType[0]);
    EXPECT_TRUE(shown(menu().LoadingGame));
    // The loading screen appears with the tap and the failure only some time later, so the test
    // waits before it looks for the message.
    step_seconds(2.5f);
    EXPECT_EQ(message(), "Song load fail!");
    EXPECT_FALSE(shown(menu().LoadingGame));
    EXPECT_TRUE(shown(menu().object()));
    EXPECT_FALSE(gameplay_loaded(world()));
    EXPECT_EQ(record().diamond, 33);
    // The menu is back on the song it had, with its music.
    EXPECT_EQ(record().lastSongPlay, 0);
    EXPECT_EQ(menu().txtLastSong->text(), "Song 0");
    EXPECT_EQ(music(), menu_test::k_demo[0]);
    EXPECT_TRUE(menu().audioBG->is_playing());
    // PLAY starts that song, not the broken one.
    tap(menu().panelOutOF->find_path("card/btn_close"));
    tap(menu().Playsong->object());
    step_seconds(2.5f);
    ASSERT_TRUE(gameplay_loaded(world()));
    // A loaded play area does not yet mean a loaded song, and the clip's name can be checked only
    // after that.
    ASSERT_TRUE(hb().step_until([&] { return Game_Manager::Instance()->IsSongReady(); }, 50));
    EXPECT_EQ(Game_Manager::Instance()->audio->clip()->name(), menu_test::k_demo[0]);
}

TEST_F(SongRow, TheRecordSavedAtQuitHoldsTheUnlocksTheLikesAndTheChosenBall) {
    // 100 diamonds pay for song 1 at 20 and ball 3 at 30, which leaves the 50 checked at the end.
    stored_record({{"diamond", 100}});
    start();
    tap(us(1)->btnType[2]);
    tap(us(2)->btnType[1]);
    step();
    tap(us(0)->imgLike->object());
    tap(menu().object()->find_path("MenuScroll/MenuContent/Header/btn_balls"));
    step();
    tap(menu().object()->find_path("PanelShop/StoreView/Store/BallItem 3/Buy"));
    tap(menu().object()->find_path("PanelShop/StoreView/Store/BallItem 3/Select"));
    // The changes have to reach the store by themselves when the game ends, so the test saves
    // nothing on its own.
    quit();
    nlohmann::json saved = saved_record();
    EXPECT_TRUE(saved["dataSong"][1]["unlock"]);
    EXPECT_TRUE(saved["dataSong"][2]["unlock"]);
    EXPECT_TRUE(saved["dataSong"][0]["like"]);
    EXPECT_TRUE(saved["dataNV"][3]["Unlock"]);
    EXPECT_EQ(saved["CharacterCurrent"], 3);
    EXPECT_EQ(saved["diamond"], 100 - 20 - 30);
}

}  // namespace
