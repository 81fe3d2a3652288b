// The menu's lists through the real menu scene: rows by genre in record order, the favourites tab, tab
// changes, the totals, the menu music, the tab bar that pins, and showing the menu again after a game.
#include "menu/menu_fixture.h"

#include <functional>

#include "common/rota.h"
#include "data/my_songs.h"
#include "engine/ui/image.h"
#include "engine/ui/scroll_list.h"
#include "gameplay/game_manager.h"
#include "gameplay/game_ui.h"
#include "scenes/scenes.h"

namespace {

using menu_test::MenuTest;
using menu_test::SongSpec;

// The catalogue, the player's own songs and the stored record are set up before start() opens the
// menu. Writing through record() afterwards changes the running game's data, and a row shows that
// only when it is redrawn.
struct SongList : MenuTest {};

TEST_F(SongList, RowsStandInTheirGenresListInRecordOrderAndAnUnknownGenreHasNone) {
    songs({{"US"}, {"EDM"}, {"JAZZ"}, {"US"}, {"EDM"}, {"VPOP"}});
    const nlohmann::json liked = {{"like", true}};
    // Entry i belongs to song i, and an empty entry keeps its defaults. Songs 2, 4 and 5 are
    // liked, but 2 is of the genre "JAZZ", which has no list, so only 4 and 5 are left as
    // favourites.
    stored_record({{"dataSong", song_records({{}, {}, liked, {}, liked, liked})}});
    start();
    EXPECT_EQ(indexes(menu().contentUS), (std::vector<int>{0, 3}));
    EXPECT_EQ(indexes(menu().contentEDM), (std::vector<int>{1, 4}));
    EXPECT_EQ(indexes(menu().contentVPOP), (std::vector<int>{5}));
    EXPECT_TRUE(indexes(menu().contentKPOP).empty());
    // The liked song of the unknown genre is in no list and not among the favourites.
    EXPECT_EQ(database::Instance->listFavorite, (std::vector<int>{4, 5}));
    // Each row filled itself in on its first frame.
    thanhSong* r = row(menu().contentUS, 3);
    EXPECT_EQ(r->txtNameSong->text(), "Song 3");
    EXPECT_EQ(r->txtUnlock->text(), "Band 3");
}

// The catalogue decides which rows there are. Whatever a case does to the entries, the songs 0 and
// 2 stay in the US list and song 1 in the EDM list, once each.
TEST_F(SongList, RecordEntriesThatMatchNoCatalogueSongGetNoRow) {
    songs({{"US"}, {"EDM"}, {"US"}});
    struct Case {
        const char* name;
        std::function<void(nlohmann::json&)> add;  // to the first run's song entries
        std::vector<int> us, edm;
    };
    const Case cases[] = {
        {"a thousand copies of song 0 past the end",
         [](nlohmann::json& list) {
             for (int i = 0; i < 1000; ++i) list.push_back(list[0]);
         },
         {0, 2}, {1}},
        {"an entry past the end numbered as a song of the catalogue",
         [](nlohmann::json& list) { list.push_back({{"id", 1}, {"typersong", "EDM"}}); }, {0, 2}, {1}},
        // Entry i is song i: its number is mended when the record is read.
        {"an entry numbered as another song", [](nlohmann::json& list) { list[2]["id"] = 0; }, {0, 2}, {1}},
        {"an entry numbered past the catalogue", [](nlohmann::json& list) { list[2]["id"] = 7; }, {0, 2}, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One entry for each song of the catalogue, so list[2] exists for the cases that renumber
        // it.
        nlohmann::json list = song_records({});
        c.add(list);
        stored_record({{"dataSong", list}});
        start();
        EXPECT_EQ(indexes(menu().contentUS), c.us);
        EXPECT_EQ(indexes(menu().contentEDM), c.edm);
        // Ends the run so that the next case starts from its own stored record.
        quit();
    }
}

TEST_F(SongList, TheTotalsAndTheCurrentSongComeFromTheRecord) {
    // The stars of songs 0 and 1 add up to the 5 shown in the menu. lastSongPlay makes song 2 the
    // current one, which sets the title, the music and the marked row.
    stored_record({{"diamond", 1234}, {"lastSongPlay", 2}, {"dataSong", song_records({{{"star", 2}}, {{"star", 3}}})}});
    start();
    EXPECT_EQ(menu().txtDiamond->text(), "1234");
    EXPECT_EQ(menu().txtAllStar->text(), "5");
    EXPECT_EQ(menu().lastMusic, 2);
    EXPECT_EQ(menu().txtLastSong->text(), "Song 2");
    EXPECT_EQ(music(), menu_test::k_demo[2]);
    EXPECT_TRUE(menu().audioBG->is_playing());
    // The current song's row wears the frame and spins its disc; the others do not.
    tap_tab("EDM");
    // Song 2 stands in the EDM list, and its frame counts as shown only while that list is open,
    // hence the change of tab first.
    thanhSong* current = row(menu().contentEDM, 2);
    EXPECT_TRUE(shown(current->imgKhung));
    EXPECT_TRUE(current->CdRotate->enabled());
    thanhSong* other = row(menu().contentUS, 0);
    // The US list is hidden by now, so shown() would be false for anything in it. Reading the
    // frame's own flag tells whether the row itself is marked.
    EXPECT_FALSE(other->imgKhung->object()->active_self());
    EXPECT_FALSE(other->CdRotate->enabled());
}

TEST_F(SongList, ChoosingTheTabAlreadyShownChangesNothingAndAnotherTabRedrawsItsRows) {
    start();
    thanhSong* us = row(menu().contentUS, 0);
    ASSERT_TRUE(shown(menu().ObjUSSongs));
    record().dataSong[0].star = 3;  // changed behind the menu's back
    tap_tab("US");
    // sprStar[0] is the empty star and sprStar[1] the earned one. The third star needs all 3
    // stars, so it shows at once whether the row has taken up the changed record.
    EXPECT_EQ(us->imgStar[2]->sprite, us->sprStar[0]) << "the shown tab is not redrawn";
    tap_tab("KPOP");
    EXPECT_FALSE(shown(menu().ObjUSSongs));
    EXPECT_FALSE(shown(menu().lineUSSongs));
    EXPECT_TRUE(shown(menu().ObjKPOPSongs));
    EXPECT_TRUE(shown(menu().lineKPOPSongs));
    // Leaving the tab and coming back redraws its rows, and the third star is now lit.
    tap_tab("US");
    EXPECT_EQ(us->imgStar[2]->sprite, us->sprStar[1]);
}

TEST_F(SongList, TheFavouritesAreRebuiltOnEachChoiceOfTheirTabInTheOrderSongsWereLiked) {
    // All songs are free because a locked row hides its heart, and this test likes songs by
    // tapping it.
    songs(menu_test::free_songs({"US", "US", "US", "EDM"}));
    stored_record({{"dataSong", song_records({{{"like", true}}, {}, {}, {{"like", true}}})}});
    start();
    // At the start the favourites follow the record's order. Songs liked later are added at the
    // end.
    ASSERT_EQ(database::Instance->listFavorite, (std::vector<int>{0, 3}));

    tap_tab("LIKED");
    EXPECT_EQ(indexes(menu().contentFavorite), (std::vector<int>{0, 3}));
    const std::vector<thanhSong*> first = rows(menu().contentFavorite);
    // The rows are destroyed further down, so plain pointers to them could not be asked anything
    // then. A handle turns false when its object is gone.
    std::vector<engine::Handle<thanhSong>> first_alive(first.begin(), first.end());
    tap_tab("LIKED");  // already shown: not rebuilt
    // The rows are compared as pointers: equal indexes alone would not show that the old rows were
    // kept.
    EXPECT_EQ(rows(menu().contentFavorite), first);

    // Liked in the US list: 2, then 1; unliking 0 removes it.
    tap_tab("US");
    tap(row(menu().contentUS, 2)->imgLike->object());
    tap(row(menu().contentUS, 1)->imgLike->object());
    tap(row(menu().contentUS, 0)->imgLike->object());
    // The list goes from 0, 3 to 0, 3, 2 and then 0, 3, 2, 1; unliking song 0 takes out its entry
    // and keeps the order of the others.
    EXPECT_EQ(database::Instance->listFavorite, (std::vector<int>{3, 2, 1}));
    // Unliked, then liked, unliked and liked again: the song is there once, at the end.
    for (int i = 0; i < 4; ++i) tap(row(menu().contentUS, 2)->imgLike->object());
    // Song 2 was liked before the four taps, so they unlike, like, unlike and like it. Each unlike
    // removes its entry and each like adds it at the end, which leaves 3, 1, 2 with no double.
    EXPECT_EQ(database::Instance->listFavorite, (std::vector<int>{3, 1, 2}));
    EXPECT_TRUE(record().dataSong[2].like);
    EXPECT_FALSE(record().dataSong[0].like);

    tap_tab("LIKED");
    EXPECT_EQ(indexes(menu().contentFavorite), (std::vector<int>{3, 1, 2}));
    // The old rows are checked only after a further frame, when their destruction has taken
    // effect.
    step();
    for (auto& old : first_alive) EXPECT_FALSE(old) << "the old rows are destroyed";
    EXPECT_EQ(rows(menu().contentFavorite)[1]->txtNameSong->text(), "Song 1");
}

TEST_F(SongList, UnlikingASongLikedTwiceRemovesOnlyItsFirstPlace) {
    songs(menu_test::free_songs({"US", "US"}));
    start();
    // The double entry is written in directly, since liking by tap keeps a song in the list only
    // once. The like flag has to be set too, so that the tap below unlikes the song.
    database::Instance->listFavorite = {1, 0, 1};
    record().dataSong[1].like = true;
    tap(row(menu().contentUS, 1)->imgLike->object());
    EXPECT_EQ(database::Instance->listFavorite, (std::vector<int>{0, 1}));
}

TEST_F(SongList, ShowingTheMenuAgainAfterAGameAddsNoRowsOrFavouritesAndRedrawsTheShownList) {
    // A genre without songs leaves its list empty, and coming back to the menu has to cope with
    // that.
    songs(menu_test::free_songs({"US", "KPOP", "VPOP"}));  // no "EDM" song
    stored_record({{"dataSong", song_records({{{"like", true}}})}});
    start();
    tap(row(menu().contentUS, 0)->btnType[0]);
    // The order matters: Game_Manager is asked only once the play area is loaded.
    ASSERT_TRUE(hb().step_until([&] { return gameplay_loaded(world()) && Game_Manager::Instance()->IsSongReady(); },
                                50 * 5));
    EXPECT_FALSE(shown(menu().object()));
    EXPECT_FALSE(shown(menu().BG));
    // Stands for the result of a game. The row must show it on the way back without a change of
    // tab.
    record().dataSong[0].star = 2;
    record().dataSong[0].score = 321;
    Game_UI::Instance()->Back_menu();
    step();
    EXPECT_TRUE(shown(menu().object()));
    EXPECT_TRUE(shown(menu().BG));
    EXPECT_FALSE(shown(Game_Manager::Instance()->GamePlay));
    // Showing the menu again must not fill the lists a second time, which would give 0, 0 here.
    EXPECT_EQ(indexes(menu().contentUS), std::vector<int>{0});
    EXPECT_EQ(indexes(menu().contentVPOP), std::vector<int>{2});
    EXPECT_TRUE(indexes(menu().contentEDM).empty());
    EXPECT_EQ(database::Instance->listFavorite, std::vector<int>{0});
    thanhSong* r = row(menu().contentUS, 0);
    EXPECT_EQ(r->txt_highscore->text(), "321");
    EXPECT_EQ(r->imgStar[1]->sprite, r->sprStar[1]);
    EXPECT_EQ(r->imgStar[2]->sprite, r->sprStar[0]);
    EXPECT_TRUE(menu().audioBG->is_playing()) << "the menu music plays again";
}

TEST_F(SongList, AfterAGameOnOneOfThePlayersOwnSongsItsRowShowsTheNewBestScoreAndStars) {
    // The null means that the song has no stored progress yet, so the score and stars seen later
    // can only come from this run.
    own_songs({{"My first song", nullptr}});
    start();
    tap_tab("MY SONGS");
    step();
    // The player's own songs are numbered from 1000 on, apart from the catalogue's indexes.
    thanhSong* mine = row(menu().contentMySongs, 1000);
    ASSERT_NE(mine, nullptr);
    tap(mine->btnType[0]);
    ASSERT_TRUE(hb().step_until([&] { return gameplay_loaded(world()) && Game_Manager::Instance()->IsSongReady(); },
                                50 * 5));
    // These two calls take the place of playing the song to its end. They name no song, so they
    // count for the one being played, which must be the player's own.
    database::Instance->checkStar(2);
    database::Instance->checkScore(456);
    Game_UI::Instance()->Back_menu();
    step();
    // The same row object is used after the game: it has to be redrawn where it is, with its tab
    // still open.
    ASSERT_TRUE(shown(mine->object()));
    EXPECT_EQ(mine->txt_highscore->text(), "456");
    EXPECT_EQ(mine->imgStar[1]->sprite, mine->sprStar[1]);
    EXPECT_EQ(mine->imgStar[2]->sprite, mine->sprStar[0]);
    EXPECT_EQ(menu().txtAllStar->text(), "2");
}

TEST_F(SongList, APlayersOwnSongIsRemovedFromItsRowAfterTheQuestionAndTheOthersStay) {
    own_songs({{"Keep me", nullptr}, {"Drop me", {{"star", 2}, {"score", 10}, {"like", true}}}});
    start();
    tap_tab("MY SONGS");
    step();
    thanhSong* keep = row(menu().contentMySongs, 1000);
    thanhSong* drop = row(menu().contentMySongs, 1001);
    ASSERT_TRUE(keep && drop);
    ASSERT_TRUE(shown(drop->btnRemove));
    EXPECT_FALSE(row(menu().contentUS, 0)->btnRemove->active_self()) << "catalogue songs have no remove control";
    // The control is clear of every other shown control of the row.
    const engine::Rect control = drop->btnRemove->get_component<engine::UiRect>()->drawn_rect();
    for (engine::SceneObject* other : {drop->btnType[0], drop->imgLike->object(), drop->star, drop->highscore}) {
        SCOPED_TRACE(other->name());
        const engine::Rect both = control.intersect(other->get_component<engine::UiRect>()->drawn_rect());
        // Two rectangles are clear of each other when their intersection has no width or no
        // height, so controls that only touch are allowed.
        EXPECT_TRUE(both.min.x >= both.max.x || both.min.y >= both.max.y);
    }

    // KEEP leaves everything as it was.
    tap(drop->btnRemove);
    step();
    ASSERT_TRUE(shown(menu().panelRemove));
    EXPECT_EQ(menu().txtRemove->text(), "Remove \"Drop me\" from your songs?");
    tap(menu().panelRemove->find_path("card/btnKeep"));
    step();
    EXPECT_FALSE(shown(menu().panelRemove));
    EXPECT_EQ(indexes(menu().contentMySongs), (std::vector<int>{1000, 1001}));

    tap(drop->btnRemove);
    step();
    tap(menu().panelRemove->find_path("card/btnConfirmRemove"));
    step(2);
    EXPECT_FALSE(shown(menu().panelRemove));
    ASSERT_TRUE(shown(menu().panelOutOF));
    EXPECT_EQ(menu().txtoutof->text(), "Removed \"Drop me\" (song 1001).");
    EXPECT_EQ(indexes(menu().contentMySongs), std::vector<int>{1000});
    EXPECT_TRUE(indexes(menu().contentFavorite).empty()) << "its liked row goes too";
    // Read back from the folder on disk, which shows that the song has left the stored list and
    // not only the menu.
    const std::vector<my_songs::Entry> left = my_songs::read_list(data_dir() / "songs");
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].title, "Keep me");
    // The run has to end before the store is opened again from the same directory, so that what it
    // saved can be read.
    quit();
    // Its progress stays in the store, by its audio.
    engine::Prefs store(data_dir());
    EXPECT_TRUE(nlohmann::json::parse(store.get_string(my_songs::k_progress_key)).contains("hash1"));
}

TEST_F(SongList, StarsWonOnThePlayersOwnSongsCountInTheTotalFromOneRunToTheNext) {
    struct Case {
        const char* name;
        int stored_allstar;
        int shown;  // the menu's total, and the record's after the run
    };
    // Catalogue song 0 holds 1 star, own songs 2 and 3.
    const Case cases[] = {
        {"the total as the game wrote it", 6, 6},
        {"a total above the songs' stars (own songs no longer listed) is kept", 9, 9},
        {"a total below the stars the songs show is broken and mended", 2, 6},
    };
    // The songs hold 1 + 2 + 3 = 6 stars. The larger of the stored total and this sum wins: 6
    // stays 6, 9 stays 9, and 2 becomes 6.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stored_record({{"dataSong", song_records({{{"star", 1}}})}, {"allstar", c.stored_allstar}});
        own_songs({{"Mine A", {{"star", 2}, {"score", 10}, {"like", false}}},
                   {"Mine B", {{"star", 3}, {"score", 20}, {"like", false}}}});
        start();
        EXPECT_EQ(menu().txtAllStar->text(), std::to_string(c.shown));
        quit();
        // The total is checked in the saved record as well, because the next run starts from that
        // one.
        EXPECT_EQ(saved_record()["allstar"], c.shown);
    }
}

TEST_F(SongList, AnEmptyLikedOrMySongsTabSaysHowToFillIt) {
    start();
    auto note = [&](engine::SceneObject* view) { return view->find_child("txt_empty"); };
    tap_tab("MY SONGS");
    step();
    ASSERT_TRUE(shown(note(menu().ObjMySongs)));
    // Only a part of the note is looked for, so the rest of its wording may change without
    // breaking the test.
    EXPECT_NE(note(menu().ObjMySongs)->get_component<engine::Text>()->text().find("Drop a song file"), std::string::npos);
    tap_tab("US");
    step();
    tap(row(menu().contentUS, 0)->imgLike->object());
    tap_tab("LIKED");
    step();
    EXPECT_FALSE(shown(note(menu().ObjFavorite))) << "a liked song is listed";
    tap_tab("US");
    step();
    // The second tap unlikes the song again. The list was filled once and is now empty, so the
    // note has to come back.
    tap(row(menu().contentUS, 0)->imgLike->object());
    tap_tab("LIKED");
    step(2);
    ASSERT_TRUE(shown(note(menu().ObjFavorite)));
    EXPECT_NE(note(menu().ObjFavorite)->get_component<engine::Text>()->text().find("heart"), std::string::npos);
}

TEST_F(SongList, TheTabBarPinsToTheTopWhileTheListScrollsUnderIt) {
    // Enough rows that the menu scrolls well past its header.
    songs(menu_test::free_songs(std::vector<std::string>(12, "US")));
    start();
    auto* bar = menu().MenuBt->get_component<engine::UiRect>();
    auto* pinned = menu().PosMenu->get_component<engine::UiRect>();
    // Taken before the first drag; the later positions are measured against it.
    const glm::vec2 rest = bar->canvas_pivot();
    EXPECT_FALSE(shown(menu().groundmenu));

    engine::ScrollList& list = *menu().menuScroll;
    const glm::vec2 middle = list.object()->get_component<engine::UiRect>()->screen_rect().center();
    // The finger covers the distance in five equal moves, 20 pixels a frame for a drag of 100, so
    // that the list follows it as a drag and not as a tap.
    auto drag_by = [&](float pixels) {
        hb().finger_down(middle);
        step();
        for (int i = 1; i <= 5; ++i) {
            hb().finger_move(middle + glm::vec2(0.0f, pixels * static_cast<float>(i) / 5.0f));
            step();
        }
        // Holding still for twelve frames before lifting lets the speed die away. Otherwise the
        // list could glide on after the release and the positions below would not be exact.
        for (int i = 0; i < 12; ++i) {
            hb().finger_move(middle + glm::vec2(0.0f, pixels));
            step();
        }
        hb().finger_up(middle + glm::vec2(0.0f, pixels));
        step();
    };
    drag_by(100.0f);  // not yet at the top: it rides up with the rows
    EXPECT_NEAR(bar->canvas_pivot().y, rest.y + 100.0f, 1e-2f);
    EXPECT_FALSE(shown(menu().groundmenu));
    drag_by(300.0f);  // past the top: it stays there over the rows
    // The list has now moved by 400 in all, but the bar stops at the height of PosMenu, and the
    // ground behind it appears.
    EXPECT_NEAR(bar->canvas_pivot().y, pinned->canvas_pivot().y, 1e-2f);
    EXPECT_TRUE(shown(menu().groundmenu));
    // Its tabs still answer while it is pinned.
    tap_tab("KPOP");
    EXPECT_TRUE(shown(menu().ObjKPOPSongs));
    // The short list pulled the menu back to its top at one go: the bar is at rest under the header.
    EXPECT_NEAR(bar->canvas_pivot().y, rest.y, 1e-2f);
    EXPECT_FALSE(shown(menu().groundmenu));
    tap_tab("US");
    drag_by(400.0f);
    EXPECT_TRUE(shown(menu().groundmenu));
    // 500 back is more than the 400 just scrolled, so the drag runs into the top of the list and
    // the bar must end exactly at rest, not below it.
    drag_by(-500.0f);  // all the way back: at rest again
    EXPECT_NEAR(bar->canvas_pivot().y, rest.y, 1e-2f);
    EXPECT_FALSE(shown(menu().groundmenu));
}

}  // namespace
