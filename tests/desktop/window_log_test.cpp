// The log window in the real window: hidden until its key, then drawn over the game; its "X" closes it.
#include <gtest/gtest.h>

#include "engine/platform/log_window.h"
#include "shell/debugger_window.h"
#include "window_fixture.h"

namespace {

using desktop_test::WindowTest;

// How many pixels differ between two pictures of the canvas.
int changed_pixels(const engine::Picture& a, const engine::Picture& b) {
    if (a.rgba.size() != b.rgba.size()) return -1;
    int n = 0;
    for (std::size_t i = 0; i + 3 < a.rgba.size(); i += 4)
        n += a.rgba[i] != b.rgba[i] || a.rgba[i + 1] != b.rgba[i + 1] || a.rgba[i + 2] != b.rgba[i + 2];
    return n;
}

TEST_F(WindowTest, TheLogWindowOpensOnTheMenuKeyOverTheGameAndItsCloseButtonHidesIt) {
    auto* window = world().create_object("DebuggerWindow")->add_component<DebuggerWindow>();
    window->AutoShow = false;
    engine::log::info("a line for the log window");
    backend->run_frames(2);
    const engine::Picture before = backend->read_canvas();
    backend->key_press(engine::Key::Menu);
    backend->run_frames(3);
    ASSERT_TRUE(window->ShowWindow);
    const engine::Picture shown = backend->read_canvas();
    EXPECT_GT(changed_pixels(before, shown), 2000) << "the window is drawn over the game";

    engine::log_windows().at(0)->close_pressed = true;
    backend->run_frames(3);
    EXPECT_FALSE(window->ShowWindow);
    EXPECT_EQ(changed_pixels(before, backend->read_canvas()), 0);
}

}  // namespace
