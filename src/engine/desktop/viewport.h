// Where the 9:16 canvas sits inside a window of any size, and how window pixels map to screen pixels.
#pragma once

#include <glm/glm.hpp>

namespace engine {

// A rectangle of drawable pixels, origin bottom-left as OpenGL counts.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// The largest rectangle of the canvas's aspect that fits the window, centred (bars left and right for a
// wide window, above and below for a tall one).
PixelRect letterbox(int window_width, int window_height, int canvas_width, int canvas_height);

// A window position (pixels, origin top-left, as SDL reports) in screen pixels of the canvas (origin
// bottom-left, 0 .. canvas size). Positions on the bars fall outside that range.
glm::vec2 window_to_screen(glm::vec2 window_position, const PixelRect& viewport, int window_height,
                           int canvas_width, int canvas_height);

}  // namespace engine
