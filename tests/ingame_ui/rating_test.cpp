// The rating prompts: the results screen's five-star panel and the self-contained rating popup.
#include <optional>

#include <gtest/gtest.h>

#include "ingame_ui/star_control.h"
#include "ingame_ui/ui_fixture.h"
#include "scenes/ingame_ui_layout.h"
#include "sdk/sdk_test_support.h"

namespace {

using ingame_ui_test::PlayScreenUi;

// Opens the results screen's rating panel by tapping its buttons and watches store page requests
// through the probe. The panel's buttons are numbered from 1, while the highlight list counts from
// 0.
struct RatingPanel : PlayScreenUi {
    sdk_test::StorePageProbe store;
    std::vector<engine::SceneObject*> highlights() {
        return {ui().star1, ui().star2, ui().star3, ui().star4, ui().star5};
    }
    int store_pages() const { return store.store_pages(); }
};

// Four stars are the lowest rating that leads to the store. Every rating closes the panel, shows
// the thank-you and lights as many highlights as stars were given.
TEST_F(RatingPanel, FourAndFiveStarsRequestTheStorePageOnceOneToThreeNever) {
    struct Case {
        int stars;
        int requests;
    };
    const Case cases[] = {{1, 0}, {2, 0}, {3, 0}, {4, 1}, {5, 1}};
    wait_for_song();
    ui().pn_endgame->set_active(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.stars) + " stars");
        tap("pn_endgame/btn_rate");
        ASSERT_TRUE(ui().pn_rate->active_self());
        // The probe's count adds up across the cases, so each case compares against its own
        // starting value.
        const int before = store_pages();
        tap("pn_rate/card/btn_star" + std::to_string(c.stars));
        EXPECT_EQ(store_pages() - before, c.requests);
        EXPECT_FALSE(ui().pn_rate->active_self());
        EXPECT_TRUE(ui().pn_thank->active_self());
        for (int i = 0; i < 5; ++i) EXPECT_EQ(highlights()[static_cast<std::size_t>(i)]->active_self(), i < c.stars);

        step_seconds(1.6f);
        // The thank-you is over: no highlight is left and the panel can be opened again.
        EXPECT_FALSE(ui().pn_thank->active_self());
        for (engine::SceneObject* h : highlights()) EXPECT_FALSE(h->active_self());
        // Checked again after the thank-you has ended, to catch a second request sent with a
        // delay.
        EXPECT_EQ(store_pages() - before, c.requests);
    }
}

// The probe sits in an optional so that a test can destroy and rebuild it between two rounds of
// TearDown and SetUp.
struct RatingPopup : PlayScreenUi {
    std::optional<sdk_test::StorePageProbe> store{std::in_place};
    // The frame after building lets the popup start up before a test taps or reads it.
    engine::SceneObject* open_popup() {
        engine::SceneObject* popup = build_rating_popup(ui().object());
        hb().step();
        return popup;
    }
    // Looked up afresh on each call, as the popup leaves the tree when it closes; the result is
    // then null.
    engine::SceneObject* popup() { return ui().object()->find_child("RatingPopup"); }
    int store_pages() const { return store->store_pages(); }
};

TEST_F(RatingPopup, OpensWithNoStarHighlighted) {
    wait_for_song();
    open_popup();
    for (engine::SceneObject* star : popup()->get_component<starControl>()->starObj) EXPECT_FALSE(star->active_self());
}

TEST_F(RatingPopup, ThirdStarAsksForFeedbackAndStaysOpen) {
    wait_for_song();
    open_popup();
    const int before = store_pages();
    tap("RatingPopup/khung/btn_star3");
    ASSERT_NE(popup(), nullptr);
    auto* control = popup()->get_component<starControl>();
    EXPECT_TRUE(control->FeedBack->active_self());
    EXPECT_FALSE(control->khung->active_self());
    // Button 3 is index 2, so indices 0 to 2 are lit.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(control->starObj[static_cast<std::size_t>(i)]->active_self(), i <= 2);
    EXPECT_EQ(store_pages(), before);
    tap("RatingPopup/FeedBack/btn_close");
    EXPECT_EQ(popup(), nullptr);
}

TEST_F(RatingPopup, FourthOrFifthStarClosesThePopupAndRequestsTheStorePageOnce) {
    for (int star : {4, 5}) {
        SCOPED_TRACE(std::to_string(star) + " stars");
        TearDown();
        // The new probe is in place before SetUp runs, the same order as at the start of a test.
        store.reset();
        store.emplace();
        SetUp();
        wait_for_song();
        open_popup();
        const int before = store_pages();
        tap("RatingPopup/khung/btn_star" + std::to_string(star));
        EXPECT_EQ(popup(), nullptr);
        EXPECT_EQ(store_pages() - before, 1);
    }
}

}  // namespace
