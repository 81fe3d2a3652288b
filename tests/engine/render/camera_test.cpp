// The camera's screen <-> world conversion and the choice of the main camera.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/headless/headless_backend.h"
#include "engine/render/camera.h"

namespace {

// Each axis is checked on its own, so one bad vector can report up to three failures. Failures
// point into this helper, so callers in a loop set a SCOPED_TRACE to show which case broke.
void expect_near(glm::vec3 a, glm::vec3 b, float tol = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// Members initialise in the order declared: the backend owns the world that the next two
// references depend on, so keep hb first.
struct CameraConversion : ::testing::Test {
    engine::HeadlessBackend hb;
    engine::World& world = hb.world();
    engine::Scene& scene = world.create_scene("S");

    // Every call adds another object to the same scene, under the same name. The main camera test
    // relies on the order of these calls.
    engine::Camera* camera(glm::vec3 at, glm::quat rot) {
        auto* o = scene.create_object("Main Camera");
        o->set_local_position(at);
        o->set_local_rotation(rot);
        return o->add_component<engine::Camera>();
    }
};

TEST_F(CameraConversion, ScreenCentreAtDistanceLiesThatFarAlongTheViewAxis) {
    struct Case {
        const char* name;
        glm::vec3 at;
        glm::quat rot;
    } cases[] = {
        {"unrotated", {0, 3, -6}, glm::quat(1, 0, 0, 0)},
        {"pitched down 30 degrees", {1, 5, -8}, glm::angleAxis(glm::radians(30.0f), glm::vec3(1, 0, 0))},
        {"turned about y", {-2, 1, 4}, glm::angleAxis(glm::radians(-70.0f), glm::vec3(0, 1, 0))},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* cam = camera(c.at, c.rot);
        // The third component is a distance in world units along the view axis, not a 0 to 1
        // depth. Pixel (270, 480) is the middle of a 540 x 960 screen, so the unrotated camera at
        // (0, 3, -6) should give (0, 3, 4).
        const glm::vec3 centre = cam->screen_to_world_point({270.0f, 480.0f, 10.0f});
        expect_near(centre, c.at + cam->forward() * 10.0f);
        // Round trip from a few screen points.
        for (glm::vec3 s : {glm::vec3(0, 0, 2), glm::vec3(540, 960, 25), glm::vec3(100, 700, 10)})
            expect_near(cam->world_to_screen_point(cam->screen_to_world_point(s)), s, 2e-2f);
        cam->object()->set_active(false);
    }
}

// The view's half height at a depth is tan(fov / 2) times the depth, with the field of view of the moment: the
// camera keeps the tangent between frames, and a new field of view (a zoom) is seen at once, both ways.
TEST_F(CameraConversion, TheTopOfTheScreenFollowsEveryChangeOfTheFieldOfView) {
    auto* cam = camera({0, 0, 0}, glm::quat(1, 0, 0, 0));
    // One camera serves all passes, so a tangent left from the pass before would show. The
    // expected half heights at 10 units are about 5.77, 10, 2.68 and 5.77 again.
    for (float fov : {60.0f, 90.0f, 30.0f, 60.0f}) {
        SCOPED_TRACE(fov);
        cam->fov_y_degrees = fov;
        const float half_height = std::tan(glm::radians(fov) * 0.5f) * 10.0f;
        EXPECT_NEAR(cam->screen_to_world_point({270.0f, 960.0f, 10.0f}).y, half_height, 1e-4f);
        // At 60 degrees a world unit is about 83 pixels here, so this tolerance in pixels matches
        // the 1e-4 world units above.
        EXPECT_NEAR(cam->world_to_screen_point({0.0f, half_height, 10.0f}).y, 960.0f, 1e-2f);
    }
}

TEST_F(CameraConversion, HorizontalPixelsMapLinearlyToWorldXWithRightPositive) {
    // A pitch about x leaves the camera's right axis along world x, and the camera stands at x =
    // 0, so world x depends on the pixel column alone.
    auto* cam = camera({0, 4, -10}, glm::angleAxis(glm::radians(20.0f), glm::vec3(1, 0, 0)));
    auto x_at = [&](float px) { return cam->screen_to_world_point({px, 0.0f, 10.0f}).x; };
    const float left = x_at(0.0f), mid = x_at(270.0f), right = x_at(540.0f);
    EXPECT_NEAR(mid, 0.0f, 1e-4f);
    EXPECT_GT(right, left);
    EXPECT_NEAR(x_at(135.0f), (left + mid) / 2.0f, 1e-4f);
    EXPECT_NEAR(x_at(405.0f) - x_at(135.0f), (right - left) / 2.0f, 1e-4f);
    // At 10 units the visible width is 2 * 10 * tan(fov/2) * aspect.
    EXPECT_NEAR(right - left, 20.0f * std::tan(glm::radians(30.0f)) * 540.0f / 960.0f, 1e-3f);
}

TEST_F(CameraConversion, ViewProjectionAgreesWithScreenConversion) {
    auto* cam = camera({0.5f, 2, -5}, glm::angleAxis(glm::radians(15.0f), glm::vec3(1, 0, 0)));
    const glm::vec3 world_point{1.5f, 0.0f, 6.0f};
    const glm::vec4 clip = cam->view_projection() * glm::vec4(world_point, 1.0f);
    // The division below only makes sense for a point in front of the camera, so the test stops
    // here otherwise.
    ASSERT_GT(clip.w, 0.0f);
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    const glm::vec3 s = cam->world_to_screen_point(world_point);
    // NDC runs from -1 to 1, so adding 1 and multiplying by half the screen gives pixels. Neither
    // axis is flipped: y = 0 is the bottom row.
    EXPECT_NEAR((ndc.x + 1.0f) * 270.0f, s.x, 1e-2f);
    EXPECT_NEAR((ndc.y + 1.0f) * 480.0f, s.y, 1e-2f);
}

TEST_F(CameraConversion, MainIsTheShownMainCamera) {
    auto* overlay = camera({}, glm::quat(1, 0, 0, 0));
    // Made first but not marked main, so it must be passed over now and also at the end, when no
    // other camera is left.
    overlay->is_main = false;
    auto* first = camera({}, glm::quat(1, 0, 0, 0));
    auto* second = camera({}, glm::quat(1, 0, 0, 0));
    EXPECT_EQ(engine::Camera::main(), first);
    first->object()->set_active(false);
    EXPECT_EQ(engine::Camera::main(), second);
    second->set_enabled(false);
    EXPECT_EQ(engine::Camera::main(), nullptr);
}

}  // namespace
