// Letterboxing arithmetic.
#include "engine/desktop/viewport.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Fits a canvas of fixed aspect into a window and maps window positions back onto it through the
// rectangle found. A 1920 x 960 window and a 540 x 960 canvas give scale 1 and x = (1920 - 540) /
// 2 = 690.
PixelRect letterbox(int window_width, int window_height, int canvas_width, int canvas_height) {
    if (window_width <= 0 || window_height <= 0 || canvas_width <= 0 || canvas_height <= 0) return {};
    double scale = std::min(static_cast<double>(window_width) / canvas_width,
                            static_cast<double>(window_height) / canvas_height);
    // The lower bound keeps a very thin window from rounding a side to 0.
    int w = std::clamp(static_cast<int>(std::lround(canvas_width * scale)), 1, window_width);
    int h = std::clamp(static_cast<int>(std::lround(canvas_height * scale)), 1, window_height);
    return {(window_width - w) / 2, (window_height - h) / 2, w, h};
}

glm::vec2 window_to_screen(glm::vec2 p, const PixelRect& viewport, int window_height, int canvas_width,
                           int canvas_height) {
    if (viewport.width <= 0 || viewport.height <= 0) return p;
    // Flips y, since the viewport counts from the bottom.
    float gl_y = static_cast<float>(window_height) - p.y;
    float x = (p.x - static_cast<float>(viewport.x)) / static_cast<float>(viewport.width) * static_cast<float>(canvas_width);
    float y = (gl_y - static_cast<float>(viewport.y)) / static_cast<float>(viewport.height) * static_cast<float>(canvas_height);
    return {x, y};
}

}  // namespace engine
