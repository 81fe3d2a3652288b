// Steering by touch, the camera that follows the ball, the cleanup volume, and the small scene helpers.
#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "ball/camera_holder.h"
#include "ball/fllow_player.h"
#include "common/rota.h"
#include "ball/swiper.h"
#include "engine/tween/tween.h"
#include "gameplay/play_screen_fixture.h"

namespace {

using play_screen::beat_map_text;
using play_screen::PlayScreen;
using namespace gameplay_tuning;

// A run whose first hop lasts six seconds: the ball is in the air, Playing, while the finger works.
struct Steering : PlayScreen {
    void SetUp() override {
        PlayScreen::SetUp();
        use_beat_map(beat_map_text({6.0f, 6.5f, 7.0f}));
        open_play_screen();
        tap_start();
        ASSERT_EQ(manager().gamestate, GameState::Playing);
    }
    float x() { return ball().Tranf->local_position().x; }
};

TEST_F(Steering, DragPastTheEdgeStopsExactlyAtTheBound) {
    hb().drag({270.0f, 300.0f}, {540.0f, 300.0f}, 20);
    EXPECT_EQ(x(), k_max_x);
    hb().drag({540.0f, 300.0f}, {0.0f, 300.0f}, 40);
    EXPECT_EQ(x(), k_min_x);
}

TEST_F(Steering, BallFollowsTheFingerRelativeToWhereItWentDown) {
    hb().finger_down({400.0f, 300.0f});
    hb().step();
    EXPECT_EQ(x(), 0.0f) << "going down only fixes the offset";
    const float shift = k_senstivity * (world_x_at(460.0f) - world_x_at(400.0f));
    hb().finger_move({460.0f, 300.0f});
    hb().step();
    // One moved frame at 50 frames per second closes 60 % of the gap.
    EXPECT_NEAR(x(), 0.6f * shift, 1e-5f);
    hb().step(10);
    EXPECT_NEAR(x(), 0.6f * shift, 1e-5f) << "a resting finger does not steer";
    for (int i = 0; i < 20; ++i) {
        hb().finger_move({460.0f + (i % 2 ? 0.0f : 0.001f), 300.0f});
        hb().step();
    }
    EXPECT_NEAR(x(), shift, 1e-3f);
    EXPECT_NEAR(shift, 60.0f * 6.495f / 540.0f * k_senstivity, 2e-3f) << "the finger's world shift at 10 units, times the gain";
}

TEST_F(Steering, OnScreenTheBallFollowsTheFingerOneToOneAtItsDepth) {
    struct Case {
        const char* name;
        float from, to;
    };
    const Case cases[] = {{"100 px right", 270.0f, 370.0f}, {"200 px left", 370.0f, 170.0f}, {"40 px left", 170.0f, 130.0f}};
    engine::Camera* camera = engine::Camera::main();
    // Where the ball stands on screen at its resting height (a hop lifts it, not its sideways place). The
    // window measures the same from the drawn disc, in the tall window and a wide one
    // (tests/desktop/window_steering_test.cpp); drawn mid-hop the disc is nearer the camera and moves up to
    // 16 % further, so the gain is authored where the ball lands, on the tiles it is aimed at.
    auto screen_x = [&] {
        const glm::vec3 p = ball().Tranf->world_position();
        return camera->world_to_screen_point({p.x, 0.0f, p.z}).x;
    };
    hb().finger_down({cases[0].from, 300.0f});
    hb().step();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float before = screen_x();
        // A steady drag, then the finger trembles in place until the ball has caught up with it.
        for (int i = 1; i <= 20; ++i) {
            hb().finger_move({c.from + (c.to - c.from) * static_cast<float>(i) / 20.0f, 300.0f});
            hb().step();
        }
        for (int i = 0; i < 20; ++i) {
            hb().finger_move({c.to + (i % 2 ? 0.0f : 0.001f), 300.0f});
            hb().step();
        }
        EXPECT_NEAR(screen_x() - before, c.to - c.from, 0.5f);
    }
}

TEST_F(Steering, OnlyTheFirstFingerSteers) {
    hb().finger_down({270.0f, 300.0f}, 0);
    hb().step();
    hb().finger_down({100.0f, 300.0f}, 1);
    hb().step();
    hb().drag({100.0f, 300.0f}, {500.0f, 300.0f}, 10, 1);
    EXPECT_EQ(x(), 0.0f);
    hb().finger_move({300.0f, 300.0f}, 0);
    hb().step();
    EXPECT_GT(x(), 0.0f);
}

TEST_F(Steering, TapWithoutMovingLeavesTheBallWhereItIs) {
    hb().drag({270.0f, 300.0f}, {350.0f, 300.0f}, 10);
    const float before = x();
    ASSERT_NE(before, 0.0f);
    hb().tap({60.0f, 200.0f});
    hb().step(3);
    EXPECT_EQ(x(), before);
}

TEST_F(Steering, CameraKeepsItsHeightAndSideAndTravelsWithTheBall) {
    engine::SceneObject* camera = find("GamePlay/Main Camera");
    for (int i = 0; i < 50; ++i) {
        hb().step();
        const glm::vec3 c = camera->world_position();
        ASSERT_EQ(c.x, k_camera_position.x);
        ASSERT_EQ(c.y, k_camera_position.y);
        ASSERT_FLOAT_EQ(c.z, ball_position().z + k_camera_position.z);
    }
    EXPECT_GT(ball_position().z, 5.0f);
}

TEST_F(Steering, CleanupVolumeHidesTrackObjectsButNeverTheBall) {
    hb().step(100);  // two seconds into the first hop: the volume has moved off the opening tile
    engine::SceneObject* first_note = find("GamePlay/first_note");
    EXPECT_FALSE(first_note->active_self()) << "the passed opening tile is hidden";
    // Hold the camera and put the ball itself inside the volume, behind the camera.
    engine::SceneObject* camera = find("GamePlay/Main Camera");
    camera->get_component<Fllow_Player>()->set_enabled(false);
    world().tweens().kill_all(*ball().object());
    ball().object()->set_world_position(glm::vec3(0.0f, 0.0f, camera->world_position().z - 5.0f));
    hb().step(3);
    EXPECT_TRUE(ball().object()->active_self());
}

struct ClampCase {
    float angle, min, max, expected;
};

TEST(CameraHolderClamp, AngleComesBackOneTurnThenIsClamped) {
    const ClampCase cases[] = {
        {-400.0f, -20.0f, 80.0f, -20.0f}, {370.0f, -20.0f, 80.0f, 10.0f}, {45.0f, -20.0f, 80.0f, 45.0f},
        {-30.0f, -20.0f, 80.0f, -20.0f},  {100.0f, -20.0f, 80.0f, 80.0f}, {-360.0f, -400.0f, 80.0f, -360.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        EXPECT_EQ(CameraHolder::ClampAngle(c.angle, c.min, c.max), c.expected);
    }
}

struct SmallHelpers : ::testing::Test {
    test_files::LogCapture log;
    engine::HeadlessBackend hb;
    engine::World& world = hb.world();
    void SetUp() override { world.create_scene("Helpers"); }
};

TEST_F(SmallHelpers, SwipeNudgesOncePerReleaseAndNotForAReleaseInPlace) {
    engine::SceneObject* target = world.create_object("target");
    auto* swiper = world.create_object("swiper")->add_component<Swiper>();
    swiper->ball = target;
    swiper->move = 5.0f;
    hb.tap({200.0f, 400.0f});
    EXPECT_EQ(target->world_position(), glm::vec3(0.0f));
    hb.drag({300.0f, 400.0f}, {200.0f, 400.0f}, 5);
    EXPECT_NEAR(target->world_position().x, -5.0f * 0.02f, 1e-6f);
    EXPECT_EQ(log.lines.back(), "left");
    hb.step(10);
    EXPECT_NEAR(target->world_position().x, -0.1f, 1e-6f) << "once per release, not while held";
    target->set_local_rotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0.0f, 1.0f, 0.0f)));
    hb.drag({200.0f, 400.0f}, {300.0f, 400.0f}, 5);
    EXPECT_EQ(log.lines.back(), "right");
    EXPECT_NEAR(target->world_position().z, -0.1f, 1e-6f) << "along the object's own x axis";
}

TEST_F(SmallHelpers, SpinnerTurnsByItsAngleEveryFrameWhateverTheFrameTime) {
    engine::SceneObject* gem = world.create_object("gem");
    auto* spin = gem->add_component<rota>();
    spin->value = 3.0f;
    spin->roate_y = true;
    hb.step(10);
    hb.set_step(0.1f);
    hb.step(10);
    const glm::quat expected = glm::angleAxis(glm::radians(60.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    EXPECT_NEAR(std::abs(glm::dot(gem->local_rotation(), expected)), 1.0f, 1e-5f);
}

TEST_F(SmallHelpers, OrbitCameraTurnsWithTheMouseExceptInTheTopLeftCorner) {
    engine::SceneObject* holder = world.create_object("holder");
    engine::SceneObject* cam = world.create_object("cam");
    auto* orbit = cam->add_component<CameraHolder>();
    orbit->Holder = holder;
    hb.step();
    EXPECT_NEAR(glm::length(cam->world_position()), 5.0f, 1e-5f) << "placed at its distance at once";
    hb.drag({20.0f, 940.0f}, {120.0f, 940.0f}, 5);  // top-left corner
    EXPECT_EQ(orbit->x, 0.0f);
    hb.finger_down({300.0f, 400.0f});
    hb.step();
    const float yaw = orbit->x;
    for (int i = 1; i <= 5; ++i) {
        hb.finger_move({300.0f + 20.0f * static_cast<float>(i), 400.0f});
        hb.step();
    }
    hb.finger_up({400.0f, 400.0f});
    hb.step();
    EXPECT_NEAR(orbit->x - yaw, 100.0f / 10.0f * 250.0f * 0.02f, 1e-3f) << "100 pixels of mouse motion";
    hb.drag({300.0f, 400.0f}, {300.0f, 0.0f}, 5);
    EXPECT_EQ(orbit->y, 80.0f) << "pitch stops at its upper limit";
    EXPECT_NEAR(glm::length(cam->world_position()), 5.0f, 1e-4f);
}

}  // namespace
