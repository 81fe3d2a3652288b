// The small shell components on the headless backend: the log window, the rewarded status panel, the shaking
// cross-promotion item, the shine, the jump screen and the privacy label.
#include <algorithm>
#include <thread>

#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/headless/headless_backend.h"
#include "engine/io/log.h"
#include "engine/platform/log_window.h"
#include "engine/platform/random.h"
#include "engine/render/animator.h"
#include "engine/render/material.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "sdk/android/utils.h"
#include "sdk/sdk_test_support.h"
#include "shell/debugger_window.h"
#include "shell/item_more_game.h"
#include "shell/loading_spl.h"
#include "shell/privacy_policy.h"
#include "shell/rewarded_script.h"
#include "shell/shining.h"

namespace {

// Each test puts a shell component into a headless world, moves the main loop by hand and reads
// back its fields, its material, the shared window list or the recorded calls. Nothing advances
// between steps, so waits are measured in frames, about fifty to a second. Log lines and ad
// callbacks may come from another thread, and the tests expect their effect after the next step.
// The fixture creates a scene when the first object is asked for, and fields a component needs at
// its start are set before the step that starts it.
struct Components : ::testing::Test {
    engine::HeadlessBackend hb;
    engine::World& world() { return hb.world(); }
    engine::SceneObject* object(const char* name) {
        if (!world().active_scene()) world().create_scene("Test");
        return world().create_object(name);
    }
};

TEST_F(Components, TheLogWindowCollectsLinesFromAnyThreadOpensOnItsKeyAndItsCloseButtonEmptiesIt) {
    auto* window = object("DebuggerWindow")->add_component<DebuggerWindow>();
    // Switched off so that the lines below are collected without opening the window; the end of
    // the test turns it on to see the opposite.
    window->AutoShow = false;
    hb.step();
    engine::log::info("from the main loop");
    std::thread other([] { engine::log::warning("from another thread"); });
    // Joining here fixes the order of the lines, which the exact comparison below relies on.
    other.join();
    // Uses the key from the live settings, so the masking is tested with whatever key is loaded.
    // Just the key is replaced and the text around it stays.
    engine::log::info("key " + SDK::settings().ids.analytics_key + " leaked");
    hb.step();
    EXPECT_EQ(window->Log, "from the main loop\nfrom another thread\nkey <hidden> leaked\n");
    EXPECT_FALSE(window->ShowWindow);
    // The window is listed even while closed. This is an assertion that stops the test, since the
    // first entry is read right after it.
    ASSERT_EQ(engine::log_windows().size(), 1u);
    EXPECT_FALSE(engine::log_windows()[0]->open);

    hb.key_press(window->OpenKey);
    hb.step();
    EXPECT_TRUE(window->ShowWindow);
    EXPECT_TRUE(engine::log_windows()[0]->open);
    EXPECT_EQ(engine::log_windows()[0]->window_id, 100);
    EXPECT_EQ(engine::log_windows()[0]->text, window->Log);

    engine::log_windows()[0]->close_pressed = true;  // the player presses "X"
    // The flag is merely a request: the component acts on it in the next step, where it hides the
    // window and empties its text.
    hb.step();
    EXPECT_FALSE(window->ShowWindow);
    EXPECT_EQ(window->Log, "");

    window->AutoShow = true;
    engine::log::info("opens by itself");
    hb.step();
    EXPECT_TRUE(window->ShowWindow);
    world().destroy(window->object());
    hb.step();
    EXPECT_TRUE(engine::log_windows().empty());
}

TEST(LogWindow, LeavesTheListWithItsWorldAfterTheAppQuits) {
    {
        // The list of windows is shared and outlives the backend, so the inner block is needed to
        // see what remains once the world is gone. Quitting first covers the case where the end of
        // the app comes before the world's destruction.
        engine::HeadlessBackend hb;
        hb.world().create_object("DebuggerWindow")->add_component<DebuggerWindow>();
        hb.step();
        ASSERT_EQ(engine::log_windows().size(), 1u);
        hb.world().app_quits();
    }
    EXPECT_TRUE(engine::log_windows().empty()) << "a window of a world that is gone would still be drawn";
}

TEST_F(Components, TheRewardedPanelShowsEachOutcomeOnTheMainLoop) {
    sdk_test::SettingsGuard settings{SDK::ClientKind::Android};
    engine::RecordingJavaBridge bridge;
    engine::ScopedJavaBridge scoped{bridge};
    // A text outside the scene, to which the panel holds a plain pointer. The panel is therefore
    // destroyed at the end of the test, while the text still exists.
    engine::Text text;
    auto* panel = object("RewardedScript")->add_component<RewardedScript>();
    panel->txtCheckCompleted = &text;
    hb.step();
    EXPECT_EQ(text.text(), "AAAAAAAAA");
    ASSERT_NE(ConstantSdk::rewardAds, nullptr);
    auto proxy = bridge.last_proxy(SDK::Android::Utils::RewardedListenerClassName());
    ASSERT_NE(proxy, nullptr);
    struct Case {
        const char* method;
        std::vector<engine::JavaValue> args;
        const char* shown;
    };
    // The failure text ends in a type name, and the reason "no fill" does not appear in it.
    // Neighbouring cases show different texts, which the check before the step depends on: a
    // repeated text would look as if it had arrived early.
    const Case cases[] = {
        {"onRewardedVideoAdFailedToLoad", {"no fill"}, "Load Admob video failSDK.Api.AdListenerEventAgr"},
        {"onRewardedVideoAdLoaded", {}, "Load Admob video completed"},
        {"onVideoCloseWithOutRewarded", {}, "Closed Video ads."},
        {"onRewarded", {}, "XEM xong Video Ads "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        std::thread library([&] { bridge.invoke_proxy(*proxy, c.method, c.args); });
        library.join();
        EXPECT_NE(text.text(), c.shown) << "not before the main loop runs it";
        hb.step();
        EXPECT_EQ(text.text(), c.shown);
    }
    panel->LoadRewarded();
    EXPECT_EQ(bridge.calls().back().method, "loadRewarded");
    world().destroy(panel->object());
    hb.step();
    // Drops the shared services objects while the recording bridge is still in place, since the
    // locals go after this line.
    ConstantSdk::reset();
}

TEST_F(Components, TheCrossPromotionItemRingsBetweenPointEightAndTwoSecondsAfterIdling) {
    // The wait is random, so several fixed seeds try different waits while keeping a failure
    // repeatable.
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        engine::random().set_seed(seed);
        engine::SceneObject* o = object("item");
        auto* animator = o->add_component<engine::Animator>();
        animator->add_state("idle", 0.0f);
        animator->add_state("rung", 0.5f);
        o->add_component<itemMoreGame>()->_ani = animator;
        hb.step();
        EXPECT_EQ(animator->current_state(), "idle");
        const double started = world().time.time;
        // The limit of 200 steps is about four seconds, twice the longest wait allowed, so a ring
        // that never comes fails here instead of hanging.
        ASSERT_TRUE(hb.step_until([&] { return animator->current_state() == "rung"; }, 200));
        const double waited = world().time.time - started;
        // The ring is noticed on a frame boundary, so the measured wait may be off by one frame of
        // 0.02 seconds; 0.021 leaves a little room for rounding.
        EXPECT_GE(waited, 0.8 - 0.021);
        EXPECT_LE(waited, 2.0 + 0.021);
        world().destroy(o);
        hb.step();
    }
}

TEST_F(Components, TheShineSweepsAcrossThenRestsASecondAndStartsAgain) {
    engine::SceneObject* o = object("logo");
    o->set_active(false);  // set up as a scene would, before it shows
    o->add_component<engine::Image>();
    auto* shine = o->add_component<Shining>();
    shine->width = 0.3f;
    o->set_active(true);
    hb.step();
    ASSERT_NE(shine->image_material, nullptr);
    EXPECT_EQ(shine->sprite_material, nullptr) << "no sprite renderer on the object";
    const auto& m = *shine->image_material;
    EXPECT_FLOAT_EQ(m.get_float("_Width"), 0.3f);
    hb.step(25);  // half a sweep
    EXPECT_NEAR(m.get_float("_TimeController"), 0.5f, 0.03f);
    hb.step(30);  // past the end: resting at the far end
    EXPECT_FLOAT_EQ(m.get_float("_TimeController"), 1.0f);
    // A sweep and the rest take about fifty steps each, a cycle of 100. After 25 + 30 + 50 = 105
    // steps the new sweep is some five steps in, near 0.1 and well under 0.3.
    hb.step(50);  // the second's rest is over: a new sweep
    EXPECT_LT(m.get_float("_TimeController"), 0.3f);
    EXPECT_FLOAT_EQ(m.get_float("_Width"), 0.3f);
}

TEST_F(Components, TheJumpScreenSetsFiftyFramesASecondAndAsksForBuildIndexOne) {
    int built = 0;
    world().register_scene({1, "Menu", [&](engine::Scene&) { ++built; }});
    object("jump")->add_component<loadingSpl>();
    // Starts from another value, so the 50 checked below has to be set by the component.
    world().time.target_frame_rate = 30;
    hb.step();
    EXPECT_EQ(world().time.target_frame_rate, 50);
    EXPECT_EQ(built, 1);
}

TEST_F(Components, ThePrivacyLabelOpensThePrivacyPageAndGrowsUnderThePointer) {
    auto opened = engine::record_opened_addresses();
    engine::SceneObject* label = object("Policytxt");
    auto* policy = label->add_component<PrivacyPolicy>();
    policy->Policytxt = label;
    // Leaving is tried first, so the later return to full size is a real change from 0.9 and not
    // the scale the label began with.
    policy->Exit();
    EXPECT_FLOAT_EQ(label->local_scale().x, 0.9f);
    policy->Enter();
    EXPECT_FLOAT_EQ(label->local_scale().y, 1.0f);
    policy->Policy();
    // The opener is removed before the comparison, so it does not stay behind for later tests; the
    // recorded list is held separately and remains readable.
    engine::set_address_opener(nullptr);
    EXPECT_EQ(*opened, std::vector<std::string>{SDK::settings().ids.privacy_page});
}

}  // namespace
