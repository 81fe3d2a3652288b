// A screenshot is the whole window, as the player sees it: the canvas and the bars beside it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/io/picture.h"
#include "engine/render/camera.h"
#include "window_fixture.h"

namespace {

// Opens a window wider than the canvas, clears the canvas to red, saves a screenshot and decodes
// the file again. The picture must have the window's size, with dark pixels at both sides and red
// in the middle.
struct WideWindow : desktop_test::WindowTest {
    engine::DesktopConfig config() override {
        engine::DesktopConfig c = desktop_test::test_config();
        c.window_width = 800;  // a canvas of 540 in the middle, bars of 130 each side
        c.window_height = 960;
        return c;
    }
};

TEST_F(WideWindow, TheScreenshotHoldsTheWholeWindowBarsIncluded) {
    auto* camera = world().create_object("camera")->add_component<engine::Camera>();
    camera->clear_color = engine::Color(1.0f, 0.0f, 0.0f, 1.0f);
    ASSERT_TRUE(backend->run_frames(2));
    // The process id keeps test programs running at the same time from writing to one file.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("tumbleroo-shot-" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(backend->save_screenshot(file.string()));
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Removed before the assertions on the picture, so a failure there leaves no file behind.
    std::filesystem::remove(file);
    engine::Picture picture;
    ASSERT_TRUE(engine::decode_picture(bytes, picture));
    ASSERT_EQ(picture.width, 800);
    ASSERT_EQ(picture.height, 960);
    // Four bytes a pixel, red first. At x = 10, 400 and 790 it samples the left bar (0-129), the
    // canvas (130-669) and the right bar (670-799).
    auto red = [&](int x, int y) { return picture.rgba[(static_cast<std::size_t>(y) * 800 + static_cast<std::size_t>(x)) * 4]; };
    EXPECT_LT(red(10, 480), 40) << "a dark bar at the left edge";
    EXPECT_GT(red(400, 480), 200) << "the canvas in the middle";
    EXPECT_LT(red(790, 480), 40) << "a dark bar at the right edge";
}

}  // namespace
