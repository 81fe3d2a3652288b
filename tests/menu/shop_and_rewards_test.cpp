// The ball shop, the menu's rewards, the stamina counter, the small panels and the sound switch, through the
// real menu scene.
#include "menu/menu_fixture.h"

#include "engine/audio/audio_output.h"
#include "engine/platform/device.h"
#include "engine/render/sprite.h"
#include "engine/ui/image.h"
#include "gameplay/ball_controll.h"
#include "ball/ball_look.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "gameplay/game_ui.h"
#include "menu/audio_control.h"
#include "scenes/scenes.h"
#include "menu/shop_ball_controll.h"

namespace {

using menu_test::MenuTest;

// The tests reach the shop through ShopBallControll::Instance, which open_shop() checks one step
// after the tap, so call open_shop() before item() or controls().
struct Shop : MenuTest {
    void open_shop() {
        tap("MenuScroll/MenuContent/Header/btn_balls");
        step();
        ASSERT_TRUE(ShopBallControll::Instance);
    }
    // GetBallitem gives null one past the last ball, so pass an index that the catalogue in use
    // really has.
    BallItem* item(int i) { return ShopBallControll::Instance->GetBallitem(i); }
    // Which of the four controls an item shows.
    std::string controls(BallItem* it) {
        // Each shown control adds its name and a space, so "Buy " means that Buy is shown and the
        // other three are hidden, and an empty string means that none is shown. Comparing the
        // whole string therefore checks all four at once.
        std::string out;
        if (shown(it->Select)) out += "Select ";
        if (shown(it->Selected)) out += "Selected ";
        if (shown(it->Buy)) out += "Buy ";
        if (shown(it->UnlockBVD)) out += "UnlockBVD ";
        return out;
    }
    // Read from the catalogue in use, so a test on the real catalogue need not repeat its file
    // names.
    std::string picture_of(int ball) { return database::Instance->find_ball(ball)->Spcharacter; }
};

// Balls 0 and 1 are both free (lock type 0), yet only ball 0 reads "Selected", because a new
// record has it in use; ball 1 is merely owned. Type 1 asks for a video, type 2 for diamonds, and
// type 7 stands for a value the shop does not know.
TEST_F(Shop, ANewPlayerOwnsTheFreeBallsAndUsesTheFirst) {
    balls(nlohmann::json::array({
        {{"nameCharacter", "A"}, {"charIndex", 0}, {"price", 0}, {"lockType", 0}, {"Spcharacter", "pictures/balls/classic.png"}},
        {{"nameCharacter", "B"}, {"charIndex", 1}, {"price", 0}, {"lockType", 0}, {"Spcharacter", "pictures/balls/lime.png"}},
        {{"nameCharacter", "C"}, {"charIndex", 2}, {"price", 0}, {"lockType", 1}, {"Spcharacter", "pictures/balls/candy.png"}},
        {{"nameCharacter", "D"}, {"charIndex", 3}, {"price", 15}, {"lockType", 2}, {"Spcharacter", "pictures/balls/ocean.png"}},
        {{"nameCharacter", "E"}, {"charIndex", 4}, {"price", 0}, {"lockType", 7}, {"Spcharacter", "pictures/balls/sunny.png"}},
    }));
    start();
    open_shop();
    ASSERT_EQ(ShopBallControll::Instance->BallStore.size(), 5u);
    EXPECT_EQ(controls(item(0)), "Selected ");
    EXPECT_EQ(controls(item(1)), "Select ");
    EXPECT_EQ(controls(item(2)), "UnlockBVD ");
    EXPECT_EQ(controls(item(3)), "Buy ");
    EXPECT_EQ(controls(item(4)), "") << "an unknown lock type shows no control";
    EXPECT_EQ(item(3)->NameCharcter->text(), "D");
    EXPECT_EQ(item(3)->Gemtxt->text(), "15");
    EXPECT_EQ(item(3)->ProfileIm->sprite->asset_path(), "pictures/balls/ocean.png");
    EXPECT_EQ(ShopBallControll::Instance->CharacterCurrent->sprite->asset_path(), "pictures/balls/classic.png");
    // Five balls have the indexes 0 to 4, so 5 is the first one out of range.
    EXPECT_EQ(ShopBallControll::Instance->GetBallitem(5), nullptr);
}

TEST_F(Shop, ChoosingABallMovesTheInUseMarkThePictureAndTheRecord) {
    start();
    open_shop();
    tap(item(1)->UnlockBVD);  // the real catalogue: ball 1 is unlocked by a video
    // A video's result arrives a frame after the tap, so the lock is looked at only after this
    // step. No result was queued, and such a video counts as finished.
    step();
    ASSERT_EQ(controls(item(1)), "Select ");
    EXPECT_TRUE(record().dataNV[1].Unlock);
    EXPECT_EQ(record().CharacterCurrent, 0) << "unlocked, not yet in use";

    // Choosing needs no further step: both items, the record and the large picture have changed by
    // the time tap() returns.
    tap(item(1)->Select);
    EXPECT_EQ(controls(item(1)), "Selected ");
    EXPECT_EQ(controls(item(0)), "Select ");
    EXPECT_EQ(record().CharacterCurrent, 1);
    EXPECT_EQ(ShopBallControll::Instance->CharacterCurrent->sprite->asset_path(), picture_of(1));

    // Going back to the first ball shows that the mark moves in both directions and that the ball
    // left behind stays owned.
    tap(item(0)->Select);
    EXPECT_EQ(controls(item(0)), "Selected ");
    EXPECT_EQ(controls(item(1)), "Select ");
    EXPECT_EQ(record().CharacterCurrent, 0);
}

TEST_F(Shop, DiamondsBuyABallWhenThereAreEnoughEvenToTheLastOne) {
    struct Case {
        int diamonds;
        bool buys;
    } cases[] = {{30, true}, {29, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.diamonds);
        // Each round needs its own run, since the diamonds are put into the stored record and
        // start() then opens the menu on them.
        quit();
        stored_record({{"diamond", c.diamonds}});
        start();
        open_shop();
        tap(item(3)->Buy);  // Ocean, 30 diamonds
        EXPECT_EQ(record().dataNV[3].Unlock, c.buys);
        // At 30 diamonds the price takes everything, 30 - 30 = 0, and at 29 the refused purchase
        // leaves all 29. The label has to follow the record in both cases.
        EXPECT_EQ(record().diamond, c.buys ? 0 : c.diamonds);
        EXPECT_EQ(menu().txtDiamond->text(), std::to_string(record().diamond));
        EXPECT_EQ(controls(item(3)), c.buys ? "Select " : "Buy ") << "bought, not yet in use";
        EXPECT_EQ(message(), c.buys ? "" : "Out of gems");
        EXPECT_EQ(record().CharacterCurrent, 0);
    }
}

TEST_F(Shop, TheVideoControlNeedsANetworkAndAFailedVideoSaysSo) {
    start();
    open_shop();
    // This value stands in for the device's own network state until it is set back to nullopt.
    // Without a network the tap answers with a message at once, so no step is needed before
    // reading it.
    engine::set_network_reachability(engine::NetworkReachability::NotReachable);
    tap(item(1)->UnlockBVD);
    engine::set_network_reachability(std::nullopt);
    EXPECT_EQ(message(), "Internet connection error!");
    tap(menu().panelOutOF->find_path("card/btn_close"));

    engine::set_network_reachability(engine::NetworkReachability::ViaLocalArea);
    // The queued result goes to the next video, which is the one the following tap starts.
    hb().rewarded_ads().queue_result(engine::RewardedResult::Failed);
    tap(item(1)->UnlockBVD);
    step();
    EXPECT_EQ(message(), "Watch ads Failed!");
    EXPECT_FALSE(record().dataNV[1].Unlock);
    tap(menu().panelOutOF->find_path("card/btn_close"));

    // Here the network is there but no video is ready. That case opens the separate pn_noINternet
    // panel instead of writing a message, and the ball stays locked.
    hb().rewarded_ads().set_ready("rewardedVideo", false);
    tap(item(1)->UnlockBVD);
    engine::set_network_reachability(std::nullopt);
    EXPECT_TRUE(shown(menu().pn_noINternet));
    EXPECT_EQ(controls(item(1)), "UnlockBVD ");
}

TEST_F(Shop, TheBallInUseIsTheBallThatHopsInThePlayArea) {
    // 100 diamonds are enough for ball 3, which costs 30 in the real catalogue. Buying does not
    // put a ball in use, so Select has to be tapped as well.
    stored_record({{"diamond", 100}});
    start();
    open_shop();
    tap(item(3)->Buy);
    tap(item(3)->Select);
    tap(menu().object()->find_path("PanelShop/btn_back"));
    tap(row(menu().contentUS, 0)->btnType[0]);
    ASSERT_TRUE(hb().step_until([&] { return gameplay_loaded(world()); }, 50 * 5));
    step();
    // The pointer is taken once and read again in the second game, so this test relies on the same
    // ball body staying in place while the player is in the menu. The lambda below looks up the
    // texture on each call and so sees a changed skin.
    auto* body = Ball_Controll::Instance()->object()->get_component<BallLook>()->body;
    const engine::Color ocean = BallLook::ball_color(*engine::Sprite::load(picture_of(3)));
    const engine::Color classic = BallLook::ball_color(*engine::Sprite::load(picture_of(0)));
    // The skin's colour on average: the picture it wears.
    auto skin_color = [&] { return BallLook::ball_color(*body->material->texture); };
    ASSERT_TRUE(body->material->texture);
    // A base colour other than white would tint the texture, and the average of the texture alone
    // would no longer tell what the player sees.
    EXPECT_EQ(body->material->base_color, engine::k_white) << "at full colour";
    // The skin is made from the picture and not a copy of it, so the averages are only near each
    // other. The next check gives the limit its meaning: with the two balls more than 0.2 apart, a
    // skin within 0.08 of one is more than 0.12 from the other.
    EXPECT_LT(glm::length(glm::vec3(skin_color()) - glm::vec3(ocean)), 0.08f);
    EXPECT_GT(glm::length(glm::vec3(ocean) - glm::vec3(classic)), 0.2f) << "the two balls look different";

    // Back in the menu the player goes back to the first ball; the next game shows it.
    Game_UI::Instance()->Back_menu();
    step();
    open_shop();
    tap(item(0)->Select);
    tap(menu().object()->find_path("PanelShop/btn_back"));
    tap(row(menu().contentUS, 0)->btnType[0]);
    step_seconds(2.2f);
    EXPECT_LT(glm::length(glm::vec3(skin_color()) - glm::vec3(classic)), 0.08f);
}

TEST(BallSkin, CarriesThePicturesPatternAndColoursAroundTheWholeSphere) {
    // A ball with a white band across a red body, on a clear background.
    engine::Picture icon;
    icon.width = icon.height = 32;
    icon.rgba.assign(32 * 32 * 4, 0);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // 15.5 is the middle of the pixels 0 to 31. The corner (0, 0) has 15.5 * 15.5 * 2 =
            // 480.5, above 256, and stays clear; the edge pixel (0, 15) has 240.5 and is painted.
            const float dx = x - 15.5f, dy = y - 15.5f;
            if (dx * dx + dy * dy > 16.0f * 16.0f) continue;
            std::uint8_t* p = &icon.rgba[(static_cast<std::size_t>(y) * 32 + x) * 4];
            // The rows 13 to 18 lie evenly about the centre 15.5, so the band should land on the
            // sphere's equator.
            const bool band = y >= 13 && y < 19;
            p[0] = 230;
            // Red is 230 in the band and in the body alike, so only green and blue tell them
            // apart. That is why the checks below read channel 1.
            p[1] = p[2] = band ? 230 : 20;
            p[3] = 255;
        }
    const engine::Picture skin = BallLook::skin(icon, 64, 32);
    auto at = [&](int x, int y) { return &skin.rgba[(static_cast<std::size_t>(y) * 64 + x) * 4]; };
    // Ten columns from 0 to 63 go once round the sphere. Row 16 is the middle of the 32 rows and
    // row 4 is near the top, well away from the band.
    for (int x = 0; x < 64; x += 7) {
        SCOPED_TRACE(x);
        EXPECT_GT(at(x, 16)[1], 200) << "the band runs round the equator";
        EXPECT_LT(at(x, 4)[1], 60) << "red above it";
        // The icon's background has alpha 0, and none of that may come through on the ball.
        EXPECT_EQ(at(x, 4)[3], 255) << "opaque everywhere";
    }
}

struct Rewards : MenuTest {};

TEST_F(Rewards, TheVideoForDiamondsPaysTenWhateverTheVideoDid) {
    start();
    // The expected total runs on through the three rounds, so it ends 30 above the starting
    // amount, and a payment that is missing or made twice fails in its own round.
    int expected = record().diamond;
    for (auto result : {engine::RewardedResult::Finished, engine::RewardedResult::Skipped,
                        engine::RewardedResult::Failed}) {
        SCOPED_TRACE(engine::to_string(result));
        hb().rewarded_ads().queue_result(result);
        tap("TopBar/Diamonds/btn_ads_diamond");
        step();
        expected += 10;
        EXPECT_EQ(record().diamond, expected);
        EXPECT_EQ(menu().txtDiamond->text(), std::to_string(expected));
    }
    // Only a video that cannot be shown at all pays nothing; the menu opens the no-network panel
    // instead.
    hb().rewarded_ads().set_ready("rewardedVideo", false);
    tap("TopBar/Diamonds/btn_ads_diamond");
    EXPECT_TRUE(shown(menu().pn_noINternet));
    EXPECT_EQ(record().diamond, expected);
}

TEST_F(Rewards, TheRewardButtonPaysForAFinishedVideoAndReportsAFailedOne) {
    start();
    const int before = record().diamond;
    engine::set_network_reachability(engine::NetworkReachability::NotReachable);
    tap("MenuScroll/MenuContent/Header/MenuButtons/btn_reward");
    EXPECT_EQ(message(), "Internet connection error!");
    tap(menu().panelOutOF->find_path("card/btn_close"));

    engine::set_network_reachability(engine::NetworkReachability::ViaLocalArea);
    world().time.time_scale = 0.0f;  // a video may leave the game paused; the reward sets it going again
    tap("MenuScroll/MenuContent/Header/MenuButtons/btn_reward");
    // Stopped once more after the tap, so that the 1.0 found below can only have been set when the
    // reward arrived during step().
    world().time.time_scale = 0.0f;
    step();
    EXPECT_EQ(record().diamond, before + 10);
    EXPECT_EQ(world().time.time_scale, 1.0f);
    // Unlike the button beside the diamonds, this one pays nothing for a failed video: the total
    // stays at the 10 won before.
    hb().rewarded_ads().queue_result(engine::RewardedResult::Failed);
    tap("MenuScroll/MenuContent/Header/MenuButtons/btn_reward");
    step();
    engine::set_network_reachability(std::nullopt);
    EXPECT_EQ(record().diamond, before + 10);
    EXPECT_EQ(message(), "Watch ads Failed!");
}

TEST_F(Rewards, TheShopAndRankButtonsSayComingSoonAndEveryPanelCloses) {
    start();
    tap("MenuScroll/MenuContent/Header/MenuButtons/btn_shop");
    EXPECT_TRUE(shown(menu().Pn_comingsoon));
    tap(menu().Pn_comingsoon->find_path("card/btn_close"));
    EXPECT_FALSE(shown(menu().Pn_comingsoon));
    tap("MenuScroll/MenuContent/Header/MenuButtons/btn_rank");
    EXPECT_EQ(message(), "Coming Soon");
    tap(menu().panelOutOF->find_path("card/btn_close"));
    EXPECT_FALSE(shown(menu().panelOutOF));
    // showPanel() works as a switch: the first call opens the hidden panel and the same call again
    // closes it.
    menu().showPanel(menu().pn_noINternet);
    EXPECT_TRUE(shown(menu().pn_noINternet));
    menu().showPanel(menu().pn_noINternet);
    EXPECT_FALSE(shown(menu().pn_noINternet));
}

TEST_F(Rewards, TheStaminaLabelShowsMinutesAndSeconds) {
    const std::pair<int, const char*> cases[] = {
        {299, "04 : 59"}, {65, "01 : 05"}, {0, "00 : 00"}, {9, "00 : 09"}, {10, "00 : 10"}, {600, "10 : 00"}};
    // The text is whole minutes and the remaining seconds, each padded to two digits: 65 is 1 * 60
    // + 5 and gives "01 : 05". The values 9 and 10 lie on either side of the padding.
    for (const auto& [seconds, text] : cases) EXPECT_EQ(ControllMenu::stamina_text(seconds), text) << seconds;
}

TEST_F(Rewards, TheStaminaCounterTicksOnlyWhileSwitchedOnAndAddsAPointEachPeriod) {
    start();
    const int stamina = record().stamina;
    // With RunTime still off this call must neither touch the 300 seconds nor leave a tick
    // waiting.
    menu().CounterTimeStamina();
    step_seconds(3.0f);
    EXPECT_EQ(menu().timecurrent, 300) << "switched off: nothing changes";
    EXPECT_FALSE(menu().is_invoking("runtime"));

    menu().RunTime = true;
    // One second before the end of the period. The tick called by hand brings it to 0 and pays
    // nothing yet; the tick a second later adds the point and starts the next period already one
    // second in, 299 or "04 : 59".
    menu().timecurrent = 1;
    menu().runtime();
    EXPECT_EQ(menu().txtTimeStamina->text(), "00 : 00");
    EXPECT_EQ(record().stamina, stamina);
    step_seconds(1.0f);
    EXPECT_EQ(menu().txtTimeStamina->text(), "04 : 59");
    EXPECT_EQ(record().stamina, stamina + 1);
    step_seconds(1.0f);
    EXPECT_EQ(menu().txtTimeStamina->text(), "04 : 58");
    // Switching off does not cancel the tick that is already waiting. That tick finds RunTime off,
    // leaves the label alone and asks for no further one.
    menu().RunTime = false;
    step_seconds(2.0f);
    EXPECT_EQ(menu().txtTimeStamina->text(), "04 : 58") << "the next tick ends the chain";
    EXPECT_FALSE(menu().is_invoking("runtime"));
}

TEST_F(Rewards, TheSoundSwitchSilencesTheMusicAndTheEffects) {
    start();
    engine::SceneObject* button = menu().object()->find_path("TopBar/btn_sound");
    auto* sw = button->get_component<buttongSoundControl>();
    // The switch is a static value and not part of the record, so the test first makes sure that
    // it begins with the sound on.
    ASSERT_TRUE(AudioControl::enbaleSound);
    tap(button);
    EXPECT_FALSE(AudioControl::enbaleSound);
    EXPECT_TRUE(world().audio().muted);
    EXPECT_EQ(button->get_component<engine::Image>()->sprite, sw->sprOff);
    tap(button);
    EXPECT_TRUE(AudioControl::enbaleSound);
    EXPECT_FALSE(world().audio().muted);
    EXPECT_EQ(button->get_component<engine::Image>()->sprite, sw->sprOn);
}

}  // namespace
