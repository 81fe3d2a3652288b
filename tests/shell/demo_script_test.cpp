// The menu's services glue in the real menu scene: the cross-promotion buttons with three, one or no list
// entries, their icons, the back key with and without an exit ad, the "game_over" button, rating and the popup.
#include <algorithm>
#include <thread>
#include <set>

#include <gtest/gtest.h>

#include "data/database.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/headless/headless_backend.h"
#include "engine/io/prefs.h"
#include "engine/render/sprite.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_events.h"
#include "ingame_ui/star_control.h"
#include "menu/controll_menu.h"
#include "engine/ui/text.h"
#include "engine/platform/device.h"
#include "scenes/scenes.h"
#include "sdk/android/utils.h"
#include "sdk/sdk_test_support.h"
#include "shell/demo_script.h"

namespace {

using engine::JavaValue;
using SDK::Android::Utils;

// The tests load the menu scene on a headless backend, with Java calls and opened addresses
// recorded, then tap buttons or play the ad library's callbacks and read what was called, opened,
// logged or shown. The fixture holds the shared state: preferences, the services control with its
// bridge, the log capture and the backend. The cross-promotion list has to be set before the scene
// loads, so tests go through open_menu first, and those that need several menus tear the backend
// down and build another. Icons use absolute file addresses, so they are read from the assets
// folder without a network.
std::string icon_address(const char* file) {
    return "file://" + std::filesystem::absolute(engine::assets_root()).lexically_normal().string() +
           "/pictures/moreapps/" + file;
}

MoreAppObject app(std::string name, std::string icon) {
    MoreAppObject a;
    a.name = name;
    a.icon = std::move(icon);
    a.url = "https://apps.invalid/" + name;
    return a;
}

// Members are built from top to bottom, so preferences, bridge and log capture are in place before
// the backend exists, and they outlive it on the way out.
class MenuGlueTest : public ::testing::Test {
protected:
    // The menu as the splash leaves it: the services control made, the list (or none) in ConstantSdk.
    void open_menu(std::optional<std::vector<MoreAppObject>> list) {
        ConstantSdk::listMoreApp = std::move(list);
        world().create_object("database")->add_component<database>();
        register_scenes(world());
        world().load_scene_now(k_menu_build_index);
        hb->step(2);
    }
    // The world goes before the preferences pointer is cleared, so its shutdown never runs with
    // that pointer already null. Two tests also call this by hand between rounds; running it again
    // is harmless, since resetting an empty pointer does nothing.
    void TearDown() override {
        hb.reset();
        engine::set_prefs(nullptr);
    }
    engine::World& world() { return hb->world(); }
    DemoScript* demo() { return world().find_active_component<DemoScript>(); }
    engine::SceneObject* header() {
        return world().find_path("ZedurorGame/MainMenu/MenuScroll/MenuContent/Header");
    }
    // Goes through the object's centre on the screen instead of calling its handler. A null object
    // ends just this helper: the failure is recorded, but the calling test carries on.
    void tap(engine::SceneObject* o) {
        ASSERT_NE(o, nullptr);
        hb->tap(engine::UiEvents::screen_center_of(*o));
        hb->step(2);
    }
    // Matches the method name alone, whatever the class or arguments, and counts from the creation
    // of the bridge. A test that reuses the bridge over several rounds has to compare with an
    // earlier count.
    int calls_of(const std::string& method) const {
        int n = 0;
        for (const auto& c : store.bridge.calls()) n += c.method == method;
        return n;
    }
    // Plays a callback on a second thread, as the ad library would. The join ensures it has been
    // delivered before the step that lets the main loop handle it, and keeps the captured
    // references valid.
    void library_reports_ad(const char* method, std::vector<JavaValue> args) {
        auto proxy = store.bridge.last_proxy(Utils::AdsListenerClassName());
        ASSERT_NE(proxy, nullptr);
        std::thread library([&] { store.bridge.invoke_proxy(*proxy, method, args); });
        library.join();
        hb->step();
    }

    engine::Prefs prefs;
    // The comma expression installs the preferences while the members are being built, which puts
    // it ahead of the backend further down; a constructor body would run too late for that.
    bool prefs_set = (engine::set_prefs(&prefs), true);
    sdk_test::StorePageProbe store;
    sdk_test::LogCapture log;
    std::unique_ptr<engine::HeadlessBackend> hb = std::make_unique<engine::HeadlessBackend>();
};

TEST_F(MenuGlueTest, CrossPromotionButtonsOpenTheListsAppsAndTheFallbacksForTheRest) {
    const auto& fallback = SDK::settings().ids.fallback_apps;
    const std::string market = "market://details?id=";
    struct Case {
        const char* name;
        std::optional<std::vector<MoreAppObject>> list;
        std::string log_line;
        std::vector<std::string> opened;
    };
    // The fallback follows the button's position and not the number of gaps: with one entry,
    // buttons two and three open fallbacks 1 and 2, and fallback 0 is not used. A missing list and
    // an empty one must behave alike.
    const std::vector<Case> cases = {
        {"three entries",
         std::vector<MoreAppObject>{app("a", icon_address("pebbledrop.png")), app("b", icon_address("kitegarden.png")),
                                    app("c", icon_address("cometjar.png"))},
         "Moregame 3", {"https://apps.invalid/a", "https://apps.invalid/b", "https://apps.invalid/c"}},
        {"one entry", std::vector<MoreAppObject>{app("a", icon_address("pebbledrop.png"))}, "Moregame 1",
         {"https://apps.invalid/a", market + fallback[1], market + fallback[2]}},
        {"no list", std::nullopt, "Moregame 0", {market + fallback[0], market + fallback[1], market + fallback[2]}},
        {"an empty list", std::vector<MoreAppObject>{}, "Moregame 0",
         {market + fallback[0], market + fallback[1], market + fallback[2]}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh backend for each case. TearDown has cleared the preferences pointer, so it is
        // set again before the new backend is made, while the probe and the log live on and have
        // to be emptied.
        TearDown();
        engine::set_prefs(&prefs);
        hb = std::make_unique<engine::HeadlessBackend>();
        store.opened->clear();
        log.clear();
        open_menu(c.list);
        const auto lines = log.lines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.log_line), lines.end());
        for (int i = 0; i < 3; ++i) tap(header()->find_child("btn_mg" + std::to_string(i + 1)));
        // The whole list is compared, so a wrong order or an extra address fails too.
        EXPECT_EQ(*store.opened, c.opened);
    }
}

TEST_F(MenuGlueTest, WithoutAListTheButtonsShowTheBuiltInAppsPictures) {
    open_menu(std::nullopt);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        auto* image = header()->find_child("btn_mg" + std::to_string(i + 1))->get_component<engine::Image>();
        ASSERT_TRUE(image->sprite);
        const engine::Picture& p = image->sprite->picture();
        ASSERT_FALSE(p.empty()) << "a picture of its own, not a plain box";
        std::set<int> colours;
        // Counts distinct colours among pixels with alpha above 200, keeping the top four bits of
        // each channel so that tiny shade differences do not count. For example, 255, 128, 16
        // becomes 0xF81. A plain box would give one colour; more than eight are required.
        for (std::size_t k = 0; k + 3 < p.rgba.size(); k += 4)
            if (p.rgba[k + 3] > 200) colours.insert((p.rgba[k] >> 4) << 8 | (p.rgba[k + 1] >> 4) << 4 | (p.rgba[k + 2] >> 4));
        EXPECT_GT(colours.size(), 8u);
        EXPECT_EQ(image->color, engine::k_white) << "in its own colours";
    }
}

TEST_F(MenuGlueTest, AnAddressNothingCouldOpenIsReportedInTheMessagePanelAndTheLog) {
    open_menu(std::nullopt);
    // Replaces the recording opener once the menu is up, so both taps below meet an address that
    // fails to open.
    engine::set_address_opener([](const std::string&) { return false; });
    struct Case {
        const char* name;
        const char* button;
        const char* what;
    };
    const Case cases[] = {{"a cross-promoted app", "btn_mg1", "the app's page"}, {"the rate button", "btn_rategame", "the store page"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        // Hidden again before each tap, or the second case would pass on the panel left open by
        // the first.
        ControllMenu::Instance->panelOutOF->set_active(false);
        tap(header()->find_child(c.button));
        EXPECT_TRUE(ControllMenu::Instance->panelOutOF->active_in_hierarchy());
        EXPECT_NE(ControllMenu::Instance->txtoutof->text().find(c.what), std::string::npos)
            << ControllMenu::Instance->txtoutof->text();
        const auto lines = log.lines();
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                [&](const std::string& l) { return l.find("Could not open") != std::string::npos; }));
    }
    engine::set_address_opener(nullptr);
}

TEST_F(MenuGlueTest, IconsComeFromTheListAndAFailedDownloadKeepsTheButtonsPicture) {
    // The middle entry points to a file that does not exist, which shows that one failed icon does
    // not stop the icon after it.
    open_menu(std::vector<MoreAppObject>{app("a", icon_address("pebbledrop.png")), app("b", "file:///nonexistent/b.png"),
                                         app("c", icon_address("cometjar.png"))});
    hb->step(3);
    engine::Image* second = demo()->btn_mg2;
    ASSERT_NE(second->sprite, nullptr);
    EXPECT_NE(second->sprite->asset_path(), "file:///nonexistent/b.png") << "the button's own picture stays";
    EXPECT_EQ(demo()->btn_mg1->sprite->asset_path(), icon_address("pebbledrop.png"));
    EXPECT_EQ(demo()->btn_mg3->sprite->asset_path(), icon_address("cometjar.png"));
    const auto lines = log.lines();
    // Logged once for each picture that arrived, so two for three entries.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Lay dc data anh"), 2);
}

TEST_F(MenuGlueTest, TheBackKeyShowsALoadedExitAdOtherwiseQuits) {
    for (bool exit_ad : {true, false}) {
        SCOPED_TRACE(exit_ad ? "exit ad loaded" : "no exit ad");
        TearDown();
        engine::set_prefs(&prefs);
        hb = std::make_unique<engine::HeadlessBackend>();
        // The bridge outlives the rounds and keeps its answers, so the answer is set both ways,
        // and before the menu loads.
        store.bridge.set_result(Utils::AdsClassName(), "isExitAdLoaded", exit_ad);
        open_menu(std::nullopt);
        // Calls from the earlier round are still recorded, so the key press is judged by the
        // difference.
        const int shows = calls_of("showExitAds");
        hb->key_press(engine::Key::Escape);
        hb->step();
        EXPECT_EQ(calls_of("showExitAds") - shows, exit_ad ? 1 : 0);
        EXPECT_EQ(world().quit_requested(), !exit_ad);
    }
}

TEST_F(MenuGlueTest, TheGameOverButtonShowsOnlyAfterAGameOverLoadReport) {
    open_menu(std::nullopt);
    // A press before any load report must not reach the library.
    demo()->gamePlayOnclick();
    EXPECT_EQ(calls_of("showAds"), 0);
    library_reports_ad("onLoaded", {"start_app"});
    EXPECT_FALSE(demo()->isLoaded) << "another placement's report";
    // An error comes before the success, so a failed load must not block a later one for the same
    // placement.
    library_reports_ad("onError", {"game_over", "no fill"});
    library_reports_ad("onLoaded", {"game_over"});
    EXPECT_TRUE(demo()->isLoaded);
    // Showing does not use up the loaded flag: two presses after one report give two calls.
    demo()->gamePlayOnclick();
    demo()->gamePlayOnclick();
    EXPECT_EQ(calls_of("showAds"), 2) << "every press, without a new load";
    const auto lines = log.lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Load Ads Game_over error "), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Load ads error no fill"), lines.end());
}

TEST_F(MenuGlueTest, TheRateButtonLogsItsEventAndOpensTheStorePageTheStarsButtonOpensThePopup) {
    open_menu(std::nullopt);
    tap(header()->find_child("btn_rategame"));
    EXPECT_EQ(store.store_pages(), 1);
    bool logged = false;
    // The arguments must match in full, starting with the current activity, so an event under
    // another name does not count.
    for (const auto& c : store.bridge.calls())
        logged = logged || (c.method == "logEvent" &&
                            c.args == std::vector<JavaValue>{store.bridge.current_activity(), "Rate_button", "Click_button"});
    EXPECT_TRUE(logged);

    tap(header()->find_child("btn_ratepopup"));
    engine::SceneObject* popup = world().find_path("ZedurorGame/MainMenu/RatingPopup");
    ASSERT_NE(popup, nullptr);
    tap(popup->find_path("khung/btn_star5"));
    EXPECT_EQ(world().find_path("ZedurorGame/MainMenu/RatingPopup"), nullptr);
    // The count runs on: one page from the rate button and one from the fifth star.
    EXPECT_EQ(store.store_pages(), 2);
}

TEST(MenuGlueLogging, WithTheLoggingOnlyClientTheRatingTextIsEmpty) {
    // The client kind has to be chosen before the services control is created below. The fixture
    // is not used here because its probe selects the Android client.
    sdk_test::SettingsGuard settings{SDK::ClientKind::Logging};
    sdk_test::LogCapture log;
    engine::Prefs prefs;
    engine::set_prefs(&prefs);
    {
        // The inner block ends the world before the control is reset and the preferences pointer
        // cleared; the log capture outlives it and is read afterwards.
        engine::HeadlessBackend hb;
        ConstantSdk::sdkControl = std::make_shared<SDK::Api::SDKControl>();
        hb.world().create_object("database")->add_component<database>();
        register_scenes(hb.world());
        hb.world().load_scene_now(k_menu_build_index);
        hb.step();
    }
    ConstantSdk::reset();
    engine::set_prefs(nullptr);
    const auto lines = log.lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Không ép rate"), lines.end());
}

}  // namespace
