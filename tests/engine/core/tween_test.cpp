// Eases, move and jump tweens, completion callbacks and exact timing of chained tweens.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "engine/audio/audio_player.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/world.h"
#include "engine/headless/headless_backend.h"
#include "engine/io/test_files.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween_api.h"

namespace {

// Checks the ease curves as plain functions, then runs move and jump tweens on one object in a
// headless world. Frames have a fixed length, so a tween's progress and end can be worked out from
// the number of steps. Completion callbacks count themselves or note the time, which shows that
// they run once, at the exact end and not at the frame boundary. The remaining tests cover a
// destroyed target, a tween started late in a frame and a callback that throws.
TEST(Ease, EveryEaseStartsAtZeroEndsAtOneAndPassesItsMiddle) {
    struct Case {
        engine::Ease ease;
        // The value at t = 0.5. An Out ease mirrors its In ease, so each such pair adds up to 1,
        // as 0.125 and 0.875 do for the cubics.
        float half;
    } cases[] = {
        {engine::Ease::Linear, 0.5f},      {engine::Ease::InQuad, 0.25f},     {engine::Ease::OutQuad, 0.75f},
        {engine::Ease::InOutQuad, 0.5f},   {engine::Ease::InCubic, 0.125f},   {engine::Ease::OutCubic, 0.875f},
        {engine::Ease::InOutCubic, 0.5f},  {engine::Ease::InCirc, 1.0f - std::sqrt(0.75f)},
        {engine::Ease::OutCirc, std::sqrt(0.75f)}, {engine::Ease::InOutCirc, 0.5f},
        {engine::Ease::InSine, 1.0f - std::cos(3.14159265f / 4.0f)}, {engine::Ease::OutSine, std::sin(3.14159265f / 4.0f)},
        {engine::Ease::InOutSine, 0.5f},
        // The back eases overshoot: 2.70158 t^3 - 1.70158 t^2 at a half, and its mirror.
        {engine::Ease::InBack, -0.0876975f},       {engine::Ease::OutBack, 1.0876975f},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(engine::ease_name(c.ease)));
        EXPECT_NEAR(engine::apply_ease(c.ease, 0.0f), 0.0f, 1e-6f);
        EXPECT_NEAR(engine::apply_ease(c.ease, 0.5f), c.half, 1e-5f);
        EXPECT_NEAR(engine::apply_ease(c.ease, 1.0f), 1.0f, 1e-6f);
        EXPECT_EQ(engine::ease_from_name(engine::ease_name(c.ease)), c.ease);
    }
    // An unknown name gives an empty optional and not the default ease.
    EXPECT_FALSE(engine::ease_from_name("Bouncy").has_value());
    EXPECT_EQ(engine::k_default_ease, engine::Ease::OutQuad);
}

struct Tweens : ::testing::Test {
    engine::HeadlessBackend hb{{.step_seconds = 0.02}};
    engine::World& world = hb.world();
    engine::SceneObject* ball = nullptr;
    void SetUp() override { ball = world.create_scene("S").create_object("ball"); }
};

TEST_F(Tweens, MoveOneAxisLeavesTheOthersToOtherTweens) {
    int done = 0;
    // 0.125 and 0.25 are exact in binary, unlike 0.1f: a tween lasts exactly the float it is given.
    engine::tween::move_y(*ball, 2.0f, 0.125f).set_ease(engine::Ease::Linear).on_complete([&] { ++done; });
    engine::tween::move_z(*ball, 10.0f, 0.25f).set_ease(engine::Ease::Linear);
    // Eight frames of 1/64 s are exactly 0.125 s, so the first tween is unfinished after seven and
    // ends on the eighth. The second is then halfway, at z = 5.
    hb.set_step(1.0 / 64.0);
    hb.step(7);
    EXPECT_EQ(done, 0);
    hb.step(1);
    EXPECT_NEAR(ball->world_position().y, 2.0f, 1e-5f);
    EXPECT_NEAR(ball->world_position().z, 5.0f, 1e-4f);
    EXPECT_EQ(done, 1);
    hb.step(8);
    EXPECT_NEAR(ball->world_position().z, 10.0f, 1e-5f);
    EXPECT_EQ(done, 1);
}

TEST_F(Tweens, JumpPeaksAtItsHeightAndCompletesOnce) {
    int done = 0;
    ball->set_world_position({0, 0, 0});
    engine::tween::jump_to(*ball, {0, 0, 4}, 5.0f, 1, 1.0f).set_ease(engine::Ease::Linear).on_complete([&] { ++done; });
    float highest = 0.0f;
    // Sixty frames are 1.2 s, which runs past the 1 s jump and would expose a second completion or
    // a drift after landing.
    for (int i = 0; i < 60; ++i) {
        hb.step();
        highest = std::max(highest, ball->world_position().y);
        // Index 24 is the 25th step, and 25 x 0.02 s is half the jump: the peak in height and half
        // the distance.
        if (i == 24) {  // t = 0.5 s
            EXPECT_NEAR(ball->world_position().y, 5.0f, 1e-4f);
            EXPECT_NEAR(ball->world_position().z, 2.0f, 1e-4f);
        }
    }
    EXPECT_NEAR(highest, 5.0f, 1e-4f);
    EXPECT_EQ(ball->world_position(), glm::vec3(0, 0, 4));
    EXPECT_EQ(done, 1);
}

TEST_F(Tweens, NegativeJumpHeightDips) {
    ball->set_world_position({0, 0, 0});
    engine::tween::jump_to(*ball, {0, 0, 0}, -0.2f, 1, 0.1f).set_ease(engine::Ease::Linear);
    float lowest = 0.0f;
    for (int i = 0; i < 6; ++i) {
        hb.step();
        lowest = std::min(lowest, ball->world_position().y);
    }
    // The jump lasts five frames, so its lowest point at 0.05 s falls between two of them; the
    // limit is therefore looser than -0.2.
    EXPECT_LT(lowest, -0.15f);
    EXPECT_EQ(ball->world_position().y, 0.0f);
}

TEST_F(Tweens, TweenOnADestroyedObjectEndsQuietly) {
    int done = 0;
    engine::tween::move_y(*ball, 3.0f, 0.1f).on_complete([&] { ++done; });
    world.destroy(ball);
    hb.step(10);
    // The completion belongs to a tween that never reached its end, so it is dropped, and the
    // tween leaves the active list.
    EXPECT_EQ(done, 0);
    EXPECT_EQ(world.tweens().active_count(), 0u);
}

TEST_F(Tweens, ChainedTweensKeepExactTimeAcrossFrames) {
    // A rise of 0.37 s then a fall of 0.37 s ends at exactly 0.74 s, not a frame late per link.
    double landed_at = -1.0;
    engine::tween::move_y(*ball, 1.0f, 0.37f).on_complete([&] {
        engine::tween::move_y(*ball, 0.0f, 0.37f).on_complete([&] {
            // The lag is how far the frame's time has run past the moment being handled. The first
            // rise ends at 0.37 s inside the frame that ends at 0.38 s; a fall counted from 0.38
            // would land at 0.75.
            landed_at = world.time.time - world.time.moment_lag;
        });
    });
    hb.step(50);
    EXPECT_NEAR(landed_at, 0.74, 1e-6);
}

TEST_F(Tweens, SongPositionInsideACompletionIsTheMomentTheTweenEnded) {
    // Ten seconds of stereo silence, longer than the 0.4 s stepped below, so the clip cannot end
    // during the test.
    auto clip = engine::AudioClip::from_samples("silence", 44100, 2, std::vector<float>(44100 * 2 * 10, 0.0f));
    auto* player = ball->add_component<engine::AudioPlayer>();
    player->set_clip(clip);
    player->play();
    double seen = -1.0;
    engine::tween::move_y(*ball, 1.0f, 0.25f).on_complete([&] { seen = player->time(); });
    hb.step(20);
    // The tween ends halfway through the 13th frame. The player must report 0.25 there and not the
    // frame's end at 0.26.
    EXPECT_NEAR(seen, 0.25, 1e-6);
}

// Starts a rise from its late every-frame call, after the frame's tweens have run.
class LateStarter : public engine::ComponentOf<LateStarter> {
public:
    bool started = false;
    int done = 0;
    void on_late_update() override {
        // The late call comes each frame; without this guard a new tween would start every time.
        if (started) return;
        started = true;
        engine::tween::move_y(*object(), 1.0f, 0.125f).set_ease(engine::Ease::Linear).on_complete([this] { ++done; });
    }
};

TEST_F(Tweens, TweenStartedAfterTheTweenPhaseRunsFromTheNextFrame) {
    hb.set_step(1.0 / 64.0);
    auto* starter = ball->add_component<LateStarter>();
    hb.step();  // started at the end of this frame
    ASSERT_TRUE(starter->started);
    hb.step(7);
    // The frame in which the tween was started adds nothing to it, so seven further frames give
    // exactly 7/8 of the rise and the eighth completes it.
    EXPECT_NEAR(ball->world_position().y, 7.0f / 8.0f, 1e-5f);
    EXPECT_EQ(starter->done, 0);
    hb.step(1);
    EXPECT_EQ(starter->done, 1);
}

TEST_F(Tweens, AThrowingCompletionIsLoggedAndTheOtherTweensStillEnd) {
    test_files::LogCapture log;
    auto* other = world.active_scene()->create_object("other");
    int done = 0;
    // Both tweens last two frames' time and end together, with the throwing one started first, so
    // the exception must not stop the second from reaching its end.
    engine::tween::move_y(*ball, 1.0f, 0.04f).on_complete([] { throw std::runtime_error("tile gone"); });
    engine::tween::move_y(*other, 1.0f, 0.04f).on_complete([&] { ++done; });
    hb.step(3);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(other->world_position().y, 1.0f);
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_NE(log.errors[0].find("Crash : tile gone"), std::string::npos) << log.errors[0];
}

}  // namespace
