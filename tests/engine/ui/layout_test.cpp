// Canvas fit on screens of other shapes, UI box layout by anchors and pivot, and the clamped image fill.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/headless/headless_backend.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_rect.h"

namespace {

// y grows upward, so min is the bottom-left corner and max the top-right.
void expect_rect(const engine::Rect& r, glm::vec2 min, glm::vec2 max) {
    EXPECT_NEAR(r.min.x, min.x, 1e-3f);
    EXPECT_NEAR(r.min.y, min.y, 1e-3f);
    EXPECT_NEAR(r.max.x, max.x, 1e-3f);
    EXPECT_NEAR(r.max.y, max.y, 1e-3f);
}

TEST(CanvasFitting, PortraitCanvasScalesToFitWithBarsOnTheLongSide) {
    struct Case {
        const char* name;
        glm::vec2 screen;
        float scale;
        glm::vec2 origin;
    } cases[] = {
        {"the reference screen", {540, 960}, 1.0f, {0, 0}},
        {"twice as large", {1080, 1920}, 2.0f, {0, 0}},
        {"wider: bars left and right", {1080, 960}, 1.0f, {270, 0}},
        {"taller: bars above and below", {540, 1160}, 1.0f, {0, 100}},
        {"landscape window", {1920, 1080}, 1.125f, {656.25f, 0}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The scale is the smaller of the two side ratios, and the space left over is split
        // evenly. For 1920 x 1080 the ratios are 3.56 and 1.125; the canvas is then 607.5 wide,
        // leaving (1920 - 607.5) / 2 = 656.25 on each side.
        const auto fit = engine::CanvasFit::fit({540, 960}, c.screen);
        EXPECT_NEAR(fit.scale, c.scale, 1e-5f);
        EXPECT_NEAR(fit.origin.x, c.origin.x, 1e-3f);
        EXPECT_NEAR(fit.origin.y, c.origin.y, 1e-3f);
        // Screen <-> canvas round trip, and the canvas's top-right corner.
        const glm::vec2 back = fit.to_canvas(fit.to_screen({123, 456}));
        // In the landscape case (123, 456) goes to (794.625, 513) on the screen and must come back
        // through the same scale and origin.
        EXPECT_NEAR(back.x, 123.0f, 1e-3f);
        EXPECT_NEAR(back.y, 456.0f, 1e-3f);
        EXPECT_NEAR(fit.screen_rect().max.x, c.origin.x + 540.0f * c.scale, 1e-3f);
    }
}

struct UiLayout : ::testing::Test {
    engine::HeadlessBackend hb;
    engine::World& world = hb.world();
    engine::Scene& scene = world.create_scene("S");
    engine::SceneObject* canvas_obj = scene.create_object("Canvas");
    engine::Canvas* canvas = canvas_obj->add_component<engine::Canvas>();

    // The box comes back unplaced; the caller sets its anchors, position and size.
    engine::UiRect* box(engine::SceneObject* parent, const char* name) {
        auto* o = parent->create_child(name);
        return o->add_component<engine::UiRect>();
    }
};

TEST_F(UiLayout, BoxesFollowAnchorsPivotAndParentChain) {
    // A panel 400 x 300, its centre 100 units above the canvas centre.
    auto* panel = box(canvas_obj, "pn_revival");
    panel->place({0.5f, 0.5f}, {0, 100}, {400, 300});
    // The canvas centre is (270, 480), so the panel's centre is (270, 580), and half of 400 x 300
    // goes to each side.
    expect_rect(panel->rect(), {70, 430}, {470, 730});

    // Size is added to the span between the anchors: stretched over the 400 wide panel with -40
    // gives 360, from 90 to 450. With equal anchors the span is zero and size is the whole box.
    // The position moves the pivot from the anchor point: top-left (70, 730) plus (10, -10) puts
    // that corner at (80, 720).
    struct Case {
        const char* name;
        glm::vec2 anchor_min, anchor_max, pivot, position, size;
        glm::vec2 min, max;
    } cases[] = {
        {"centred", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 50}, {220, 555}, {320, 605}},
        {"top-left corner, pivot top-left, 10 in", {0, 1}, {0, 1}, {0, 1}, {10, -10}, {80, 40}, {80, 680}, {160, 720}},
        {"bottom-right, pivot bottom-right", {1, 0}, {1, 0}, {1, 0}, {0, 0}, {60, 60}, {410, 430}, {470, 490}},
        {"stretched, 20 in from each edge", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-40, -40}, {90, 450}, {450, 710}},
        {"stretched across the top, 50 tall", {0, 1}, {1, 1}, {.5f, 1}, {0, 0}, {0, 50}, {70, 680}, {470, 730}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* child = box(panel->object(), c.name);
        // Set field by field because place() takes a single anchor point and cannot describe a
        // stretched box.
        child->anchor_min = c.anchor_min;
        child->anchor_max = c.anchor_max;
        child->pivot = c.pivot;
        child->anchored_position = c.position;
        child->size = c.size;
        expect_rect(child->rect(), c.min, c.max);
    }
}

TEST_F(UiLayout, ObjectsWithoutABoxPassTheParentBoxThroughAndScaleIsDrawnAboutThePivot) {
    auto* panel = box(canvas_obj, "pn_endgame");
    panel->place({0.5f, 0.5f}, {0, 0}, {200, 200});
    auto* group = panel->object()->create_child("group");  // no UiRect
    auto* star = box(group, "star1");
    // The star's lower-left corner lands on the panel's, at (170, 380), so place() uses its first
    // argument as the pivot as well as the anchor.
    star->place({0, 0}, {0, 0}, {50, 50});
    expect_rect(star->rect(), {170, 380}, {220, 430});

    panel->object()->set_local_scale(glm::vec3(2.0f));  // about the panel's centre (270, 480)
    // Scale leaves the layout box alone and changes only the drawn one. Doubling about (270, 480)
    // takes x = 170 to 270 - 2 * 100 = 70 and y = 380 to 280.
    expect_rect(star->rect(), {170, 380}, {220, 430});
    expect_rect(star->drawn_rect(), {70, 280}, {170, 380});
    const glm::vec2 pivot = star->canvas_pivot();
    star->set_canvas_pivot(pivot + glm::vec2(10, 20));
    // The pivot is set in unscaled layout units: a move of (10, 20) is stored as it is, not halved
    // by the panel's scale of 2.
    EXPECT_EQ(star->anchored_position, glm::vec2(10, 20));
}

TEST_F(UiLayout, ScreenBoxGoesThroughTheCanvasFit) {
    // The canvas already exists, so its fit must follow the screen size as it is now.
    world.screen.width = 1080;
    world.screen.height = 2160;  // scale 2, bars of 120 px above and below
    auto* b = box(canvas_obj, "btn");
    b->place({0, 0}, {0, 0}, {100, 50});
    // 100 x 50 doubles to 200 x 100 and starts above the lower bar, so y runs from 120 to 220.
    expect_rect(b->screen_rect(), {0, 120}, {200, 220});
}

TEST(ImageFill, FillAmountStaysWithinZeroAndOne) {
    struct Case {
        const char* name;
        float set;
        float add;
        float expected;
    } cases[] = {
        {"inside", 0.4f, 0.05f, 0.45f},
        {"adds past full", 0.98f, 0.05f, 1.0f},
        {"set above full", 1.7f, 0.0f, 1.0f},
        {"drains below empty", 0.1f, -0.3f, 0.0f},
        {"not a number", std::nanf(""), 0.0f, 0.0f},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A bare image, on no object and in no scene: the clamp belongs to the field itself.
        engine::Image img;
        img.fill_amount = c.set;
        // Adding must clamp as setting does: 0.98 + 0.05 stops at 1, and 0.1 - 0.3 stops at 0. NaN
        // fails every comparison, so an ordinary clamp would let it through; here it must end as
        // 0.
        img.fill_amount += c.add;
        EXPECT_FLOAT_EQ(img.fill_amount, c.expected);
    }
}

}  // namespace
