// The 9:16 canvas inside windows of other shapes, and window positions mapped onto it.
#include <gtest/gtest.h>

#include "engine/desktop/viewport.h"

namespace {

using engine::PixelRect;

// Checks the letterbox arithmetic as plain numbers, with no window opened: a table of window sizes
// gives the canvas rectangles, and such a rectangle then maps window positions to screen pixels.
// Window y runs down from the top, screen y up from the bottom.
TEST(Letterbox, CanvasKeepsItsShapeCentredInAnyWindow) {
    struct Case {
        const char* name;
        int w, h;
        PixelRect expected;
    };
    // For 1920x1080 the height is the limit: 1080 * 540 / 960 = 607.5, rounded to 608, leaving
    // bars of (1920 - 608) / 2 = 656.
    const Case cases[] = {
        {"same size", 540, 960, {0, 0, 540, 960}},
        {"double size", 1080, 1920, {0, 0, 1080, 1920}},
        {"wide window: bars left and right", 1280, 960, {370, 0, 540, 960}},
        {"tall window: bars above and below", 540, 1200, {0, 120, 540, 960}},
        {"landscape desktop", 1920, 1080, {656, 0, 608, 1080}},
        {"tiny window", 9, 16, {0, 0, 9, 16}},
        {"zero-sized (minimised)", 0, 0, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(engine::letterbox(c.w, c.h, 540, 960), c.expected);
    }
}

TEST(Letterbox, WindowPositionsMapOntoScreenPixelsFromTheBottomLeft) {
    PixelRect wide = engine::letterbox(1280, 960, 540, 960);
    EXPECT_EQ(engine::window_to_screen({370.0f, 960.0f}, wide, 960, 540, 960), glm::vec2(0.0f, 0.0f));
    EXPECT_EQ(engine::window_to_screen({910.0f, 0.0f}, wide, 960, 540, 960), glm::vec2(540.0f, 960.0f));
    PixelRect big = engine::letterbox(1080, 1920, 540, 960);
    // Scale 2: x is 540 / 2 = 270, y is (1920 - 960) / 2 = 480.
    EXPECT_EQ(engine::window_to_screen({540.0f, 960.0f}, big, 1920, 540, 960), glm::vec2(270.0f, 480.0f));
    // On a bar: outside the screen, so no button there is hit.
    EXPECT_LT(engine::window_to_screen({100.0f, 480.0f}, wide, 960, 540, 960).x, 0.0f);
}

}  // namespace
