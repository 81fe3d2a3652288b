// UI drawing: fill amounts in each direction, the revival ring's radial fill, press feedback, canvas order.
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_events.h"
#include "engine/ui/ui_rect.h"
#include "window_fixture.h"

namespace {

using engine::FillMethod;
using engine::FillOrigin;

// Brightness of the canvas at screen pixel (x, y), origin bottom-left like the game's screen.
int brightness(const engine::Picture& p, int x, int y) {
    // Flips y, since the picture's rows start at the top: in a 960 high picture y = 480 is row 479
    // and y = 0 is row 959.
    const auto* px = &p.rgba[static_cast<std::size_t>(((p.height - 1 - y) * p.width + x) * 4)];
    // The plain mean of the channels suits white boxes. Pure red and pure blue both give 85, so it
    // cannot tell colours apart.
    return (px[0] + px[1] + px[2]) / 3;
}

// Gives each test an empty canvas that fills the screen. Nothing is drawn in SetUp, so a test
// calls frame() itself before it reads pixels.
class RenderUi : public desktop_test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (IsSkipped()) return;
        canvas = world().create_object("Canvas");
        canvas->add_component<engine::Canvas>();
        canvas->add_component<engine::UiRect>()->stretch();
    }
    // A white box of 200 x 200 centred on the screen (270, 480).
    engine::Image* white_box(const char* name, float size = 200.0f) {
        auto* o = canvas->create_child(name);
        // At the default size the box reaches about 100 pixels from the centre each way, so the
        // offsets of up to 90 used below stay inside it.
        o->add_component<engine::UiRect>()->place({0.5f, 0.5f}, {0.0f, 0.0f}, {size, size * 0.999f});
        return o->add_component<engine::Image>();
    }
    engine::SceneObject* canvas = nullptr;
};

TEST_F(RenderUi, FillAmountDrawsOnlyTheFilledPart) {
    struct Case {
        const char* name;
        FillMethod method;
        FillOrigin origin;
        float amount;
        glm::ivec2 lit, dark;  // offsets from the box's centre
    };
    // Offsets have y up. With 0.3 from the bottom the fill runs from -100 to -40, so -80 is lit
    // and 0 is dark. A radial 0.25 from the top sweeps 90 degrees clockwise, the upper right; 0.75
    // leaves just the upper left empty.
    const Case cases[] = {
        {"horizontal from the left", FillMethod::Horizontal, FillOrigin::Left, 0.5f, {-50, 0}, {50, 0}},
        {"horizontal from the right", FillMethod::Horizontal, FillOrigin::Right, 0.5f, {50, 0}, {-50, 0}},
        {"vertical from the bottom", FillMethod::Vertical, FillOrigin::Bottom, 0.3f, {0, -80}, {0, 0}},
        {"vertical from the top", FillMethod::Vertical, FillOrigin::Top, 0.3f, {0, 80}, {0, 0}},
        {"radial from the top, clockwise: the upper right quarter", FillMethod::Radial360, FillOrigin::Top, 0.25f,
         {40, 40}, {-40, 40}},
        {"radial, three quarters: all but the upper left", FillMethod::Radial360, FillOrigin::Top, 0.75f,
         {-40, -40}, {-40, 40}},
        {"nothing filled", FillMethod::Horizontal, FillOrigin::Left, 0.0f, {-90, 90}, {0, 0}},
    };
    // One image serves all the cases. Each case sets method, origin and amount anew, so those do
    // not carry over; the direction keeps its default.
    engine::Image* image = white_box("Fill");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        image->fill_method = c.method;
        image->fill_origin = c.origin;
        image->fill_amount = c.amount;
        backend->frame();
        engine::Picture p = backend->read_canvas();
        // With nothing filled there is no lit point to check, so that row's first offset goes
        // unused.
        if (c.amount > 0.0f) {
            EXPECT_GT(brightness(p, 270 + c.lit.x, 480 + c.lit.y), 200);
        }
        EXPECT_LT(brightness(p, 270 + c.dark.x, 480 + c.dark.y), 100);
    }
}

TEST_F(RenderUi, CounterClockwiseRadialFillGoesTheOtherWay) {
    engine::Image* ring = white_box("Ring");
    ring->fill_method = FillMethod::Radial360;
    ring->fill_origin = FillOrigin::Top;
    ring->fill_clockwise = false;
    ring->fill_amount = 0.25f;
    backend->frame();
    engine::Picture p = backend->read_canvas();
    // Same origin and amount as the clockwise quarter above, so the lit and dark points trade
    // places.
    EXPECT_GT(brightness(p, 270 - 40, 480 + 40), 200);
    EXPECT_LT(brightness(p, 270 + 40, 480 + 40), 100);
}

TEST_F(RenderUi, APressedButtonDarkensAndShrinksUnderTheFinger) {
    engine::Image* face = white_box("Button", 300.0f);
    face->object()->add_component<engine::Button>();
    backend->frame();
    engine::Picture before = backend->read_canvas();
    // The 300 wide face ends 150 from the centre, so this point lies 5 pixels inside the edge.
    // Shrinking the face below 145 / 150, about 97 %, uncovers it.
    int edge_before = brightness(before, 270 + 145, 480);
    int centre_before = brightness(before, 270, 480);

    backend->finger_down({270.0f, 480.0f});
    backend->frame();
    engine::Picture pressed = backend->read_canvas();
    // Compared with the unpressed picture, so the test does not depend on the exact tint.
    EXPECT_LT(brightness(pressed, 270, 480), centre_before - 30) << "darker";
    EXPECT_LT(brightness(pressed, 270 + 145, 480), edge_before - 150) << "smaller: the edge is background now";

    backend->finger_up({270.0f, 480.0f});
    backend->frame();
    backend->frame();
    // Two frames after the release the brightness must be exactly the old one, with no trace of
    // the tint left.
    EXPECT_EQ(brightness(backend->read_canvas(), 270, 480), centre_before);
}

TEST_F(RenderUi, HigherSortOrderCanvasDrawsOnTopWhateverTheCreationOrder) {
    // The blue box is made first and the red one later, so drawing in creation order would put red
    // on top. Both share a centre, and the larger red box would hide the blue one completely.
    canvas->get_component<engine::Canvas>()->sort_order = 5;
    white_box("Above", 100.0f)->color = {0.0f, 0.0f, 1.0f, 1.0f};
    auto* later = world().create_object("Later");
    later->add_component<engine::Canvas>()->sort_order = 1;
    later->add_component<engine::UiRect>()->stretch();
    auto* below = later->create_child("Below");
    below->add_component<engine::UiRect>()->place({0.5f, 0.5f}, {0.0f, 0.0f}, {300.0f, 300.0f});
    below->add_component<engine::Image>()->color = {1.0f, 0.0f, 0.0f, 1.0f};
    backend->frame();
    engine::Picture p = backend->read_canvas();
    // Reads the channels directly because brightness() gives red and blue the same value.
    const auto* centre = &p.rgba[static_cast<std::size_t>((480 * p.width + 270) * 4)];
    EXPECT_GT(centre[2], 200);
    EXPECT_LT(centre[0], 60);
}

}  // namespace

namespace {

// A title of a million characters (as an ID3 tag may hold) once froze the window inside SDL_ttf's wrapping:
// the label draws its start, the frame comes back.
TEST_F(RenderUi, AMillionCharacterLabelDrawsItsStartAndTheFrameComesBack) {
    auto* label = canvas->create_child("Title");
    label->add_component<engine::UiRect>()->place({0.5f, 0.5f}, {0.0f, 0.0f}, {500.0f, 400.0f});
    auto* text = label->add_component<engine::Text>();
    // No time limit is set here: if the layout hangs, the test does not end.
    text->set_text(std::string(1'000'000, 'W'));
    text->font_size = 40.0f;
    backend->frame();
    const engine::Picture p = backend->read_canvas();
    int bright = 0;
    // The label covers x 20..520 and y 280..680. The scan stays 10 pixels inside at the sides and
    // 20 at top and bottom.
    for (int y = 300; y < 660; ++y)
        for (int x = 30; x < 510; ++x) bright += brightness(p, x, y) > 200;
    // A low bound that shows the label is not blank, without fixing glyph shapes or line breaks.
    EXPECT_GT(bright, 500);
}

}  // namespace
