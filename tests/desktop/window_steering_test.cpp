// Steering as a player sees it: a mouse drag during play, through the window's own event queue, moves the
// ball's disc on screen as far as the pointer went, in the tall window and in a wide one (the canvas
// letterboxed inside it). The disc is found in the drawn picture, not from the ball's numbers.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "gameplay/ball_controll.h"
#include "engine/io/picture.h"
#include "menu_window_fixture.h"

namespace {

using namespace desktop_test;

void push_mouse(Uint32 type, glm::ivec2 window_px) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.windowID = window_id();
        e.motion.x = window_px.x;
        e.motion.y = window_px.y;
        e.motion.state = SDL_BUTTON_LMASK;
    } else {
        e.button.windowID = window_id();
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = window_px.x;
        e.button.y = window_px.y;
    }
    SDL_PushEvent(&e);
}

struct WindowShape {
    const char* name;
    int width, height;
};

class WindowSteering : public MenuWindow, public ::testing::WithParamInterface<WindowShape> {
protected:
    engine::DesktopConfig config() override {
        auto c = MenuWindow::config();
        c.window_width = GetParam().width;
        c.window_height = GetParam().height;
        return c;
    }
    // The middle of the ball's disc on the canvas, in canvas pixels from its left edge, with the ball drawn
    // at its landing height (where it rests and where every hop comes down; the sideways place is aimed at
    // the tiles there): halfway between the leftmost and rightmost pixels that change when the ball's skin is
    // left out of the same picture. The outline, not the centroid: the skin's pattern turns as the ball rolls,
    // and where it matches the sky behind it its pixels do not change.
    float disc_x() {
        engine::SceneObject* body = world().find_path("GamePlay/Ball");
        const glm::vec3 drawn = body->world_position();
        body->set_world_position({drawn.x, 0.0f, drawn.z});
        backend->redraw();
        const engine::Picture with_ball = backend->read_canvas();
        engine::SceneObject* skin = world().find_path("GamePlay/Ball/Skin");
        skin->set_active(false);
        backend->redraw();
        const engine::Picture without = backend->read_canvas();
        skin->set_active(true);
        body->set_world_position(drawn);
        int left = with_ball.width, right = -1;
        for (int y = 0; y < with_ball.height; ++y)
            for (int x = 0; x < with_ball.width; ++x) {
                const std::size_t i = (static_cast<std::size_t>(y) * with_ball.width + x) * 4;
                int diff = 0;
                for (int c = 0; c < 3; ++c) diff += std::abs(with_ball.rgba[i + c] - without.rgba[i + c]);
                if (diff > 24) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        EXPECT_GT(right - left, 10) << "the ball's disc is on the canvas";
        return 0.5f * static_cast<float>(left + right);
    }

    Ball_Controll* ball = nullptr;
};

TEST_P(WindowSteering, TheBallsDiscFollowsAMouseDragOneToOne) {
    ASSERT_TRUE(open_first_song());
    ball = Ball_Controll::Instance();
    ASSERT_NE(ball, nullptr);
    // The canvas is drawn at the window's resolution, so canvas pixels are window pixels.
    int w = 0, h = 0;
    SDL_GetWindowSize(SDL_GL_GetCurrentWindow(), &w, &h);
    ASSERT_EQ(w, GetParam().width);
    ASSERT_EQ(backend->viewport().height, h) << "the canvas fills the window's height";
    int touchdowns = 0;
    ball->touchdown_listener = [&](const Ball_Controll::Touchdown&) { ++touchdowns; };

    // Waiting for the tap, the ball rests on the opening tile, where every hop lands: the height its sideways
    // place is aimed at. The run's first hop, timed from the tap to the song's first beat, is long enough for
    // a drag and for the smoothing to catch up with it before the ball lands again.
    const float before = disc_x();
    tap_to_start();
    const glm::ivec2 from{w / 2, h * 3 / 4};
    push_mouse(SDL_MOUSEMOTION, from);
    push_mouse(SDL_MOUSEBUTTONDOWN, from);
    backend->frame();
    // 100 px to the right in five steps, then the pointer trembles up and down only, so the smoothing
    // catches up with it without any sideways move; then it is held still (a resting finger does not steer).
    constexpr int k_drag = 100;
    for (int i = 1; i <= 5; ++i) {
        push_mouse(SDL_MOUSEMOTION, from + glm::ivec2(k_drag * i / 5, 0));
        backend->frame();
    }
    for (int i = 0; i < 8; ++i) {
        push_mouse(SDL_MOUSEMOTION, from + glm::ivec2(k_drag, (i + 1) % 2));
        backend->frame();
    }
    ASSERT_EQ(touchdowns, 0) << "the first hop ended before the drag did";
    for (int i = 0; i < 200 && touchdowns == 0; ++i) backend->frame();
    ASSERT_EQ(touchdowns, 1);
    // The frame that drew the touchdown shows the ball a little into its next hop or its fall: its height,
    // not its sideways place, is put back to the landing's for the picture.
    const float after = disc_x();
    ball->touchdown_listener = nullptr;
    push_mouse(SDL_MOUSEBUTTONUP, from + glm::ivec2(k_drag, 0));
    backend->frame();

    // Each edge of the disc is found to a pixel, the pointer lands on whole pixels, and the sphere's outline
    // seen off the view axis widens by well under a pixel: 2 % of the drag. A gain taken where the
    // ball is drawn mid-hop instead of where it lands would be 5 to 16 % off.
    const float gain = (after - before) / static_cast<float>(k_drag);
    if (std::getenv("TUMBLEROO_STEERING_GAIN")) std::printf("%s: screen gain %.4f\n", GetParam().name, gain);
    EXPECT_NEAR(gain, 1.0f, 0.02f);
}

INSTANTIATE_TEST_SUITE_P(Shapes, WindowSteering,
                         ::testing::Values(WindowShape{"tall", 540, 960}, WindowShape{"wide", 1280, 720}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
