// A tiny scene drawn for real: camera, light, lit cube, backdrop, UI text and image, read back as pixels.
#include <glm/gtc/quaternion.hpp>

#include <cstring>
#include <filesystem>
#include <set>

#include <stb/stb_image.h>

#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "window_fixture.h"

namespace {

struct Rgb {
    int r, g, b;
    // std::set needs a strict order. Comparing tuples goes by r, then g, then b, so two colours
    // count as one when all three channels match.
    friend bool operator<(const Rgb& a, const Rgb& b) {
        return std::tie(a.r, a.g, a.b) < std::tie(b.r, b.g, b.b);
    }
};

Rgb pixel(const engine::Picture& p, int x, int y_from_top) {
    // Rows run from the top, four bytes per pixel. In a 540 wide picture (5, 950) starts at byte
    // (950 * 540 + 5) * 4 = 2052020. There is no bounds check, so callers keep x and y inside the
    // picture.
    const auto* px = &p.rgba[static_cast<std::size_t>((y_from_top * p.width + x) * 4)];
    return {px[0], px[1], px[2]};
}

// Colours quantised to 32 levels per channel, so antialiasing does not count as many colours.
std::set<Rgb> distinct_colours(const engine::Picture& p, int x0, int y0, int x1, int y1) {
    std::set<Rgb> out;
    // Samples every second pixel both ways, with x1 and y1 exclusive. A detail one pixel wide can
    // fall between samples.
    for (int y = y0; y < y1; y += 2)
        for (int x = x0; x < x1; x += 2) {
            Rgb c = pixel(p, x, y);
            // Integer division sorts 0..255 into buckets 0..7: 115 and 127 both land in 3, while
            // 128 starts bucket 4.
            out.insert({c.r / 32, c.g / 32, c.b / 32});
        }
    return out;
}

// SetUp ends with a drawn frame, so a test may read the canvas at once. A test that changes the
// scene must call frame() again before reading.
class RenderScene : public desktop_test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so it is checked here before
        // the world is used.
        if (IsSkipped()) return;
        auto& w = world();
        auto* cam_obj = w.create_object("Main Camera");
        cam_obj->set_local_position({0.0f, 2.5f, -5.0f});
        // Tilts the view down. At z = 0 the middle ray is at y = 2.5 - 5 * tan(20°), about 0.68,
        // which is why the tests look for the cube at the centre pixel.
        cam_obj->set_local_rotation(glm::angleAxis(glm::radians(20.0f), glm::vec3(1.0f, 0.0f, 0.0f)));
        auto* cam = cam_obj->add_component<engine::Camera>();
        cam->clear_color = {0.15f, 0.2f, 0.45f, 1.0f};
        w.create_object("Sun")->add_component<engine::Light>();

        auto* cube = w.create_object("Cube");
        cube->set_local_scale({1.6f, 1.6f, 1.6f});
        cube->set_local_rotation(glm::angleAxis(glm::radians(35.0f), glm::vec3(0.0f, 1.0f, 0.0f)));
        auto* mesh = cube->add_component<engine::MeshRenderer>();
        // Red far above blue is what the tests know the cube by; in the clear colour blue is the
        // stronger.
        mesh->material = engine::Material::make("tile", {1.0f, 0.45f, 0.3f, 1.0f});

        auto* ui = w.create_object("Canvas");
        ui->add_component<engine::Canvas>();
        ui->add_component<engine::UiRect>()->stretch();
        auto* bar = ui->create_child("Bar");
        // Anchored to the top middle and moved 60 down, the bar covers x 70..470 and rows 40..80
        // from the top. Half filled, it ends at x = 270.
        bar->add_component<engine::UiRect>()->place({0.5f, 1.0f}, {0.0f, -60.0f}, {400.0f, 40.0f});
        auto* image = bar->add_component<engine::Image>();
        image->color = {0.2f, 0.9f, 0.4f, 1.0f};
        image->fill_method = engine::FillMethod::Horizontal;
        image->fill_amount = 0.5f;
        auto* score = ui->create_child("Score");
        score->add_component<engine::UiRect>()->place({0.5f, 1.0f}, {0.0f, -150.0f}, {400.0f, 100.0f});
        auto* text = score->add_component<engine::Text>();
        text->set_text("1234");
        text->font_size = 80.0f;
        text->bold = true;
        backend->frame();
    }
};

TEST_F(RenderScene, DrawsTheWorldAndTheCanvasInDistinctColours) {
    engine::Picture p = backend->read_canvas();
    // The fixed coordinates below fit this size alone, so a wrong size stops the test before they
    // are used.
    ASSERT_EQ(p.width, 540);
    ASSERT_EQ(p.height, 960);
    EXPECT_GE(distinct_colours(p, 0, 0, p.width, p.height).size(), 6u);

    // The clear colour at a corner, the lit cube in the middle, warm and brighter than the sky.
    Rgb corner = pixel(p, 5, 950);
    // 0.45 * 255 is about 115.
    EXPECT_NEAR(corner.b, 115, 10);
    Rgb centre = pixel(p, 270, 480);
    EXPECT_GT(centre.r, centre.b + 40) << "the cube is orange";

    // The bar fills its left half only.
    Rgb bar_left = pixel(p, 170, 60);
    Rgb bar_right = pixel(p, 380, 60);
    // The fill's green is 0.9 * 255, about 230. On the empty half the clear colour shows through
    // with 0.2 * 255 = 51.
    EXPECT_GT(bar_left.g, 180);
    EXPECT_LT(bar_right.g, 120);

    // The score's white glyphs sit in the HUD region.
    int bright = 0;
    for (int y = 110; y < 190; ++y)
        for (int x = 150; x < 390; ++x) {
            Rgb c = pixel(p, x, y);
            if (c.r > 230 && c.g > 230 && c.b > 230) ++bright;
        }
    EXPECT_GT(bright, 500);
}

TEST_F(RenderScene, HiddenObjectsAreNotDrawn) {
    world().find_object("Cube")->set_active(false);
    world().find_object("Canvas")->set_active(false);
    backend->frame();
    engine::Picture p = backend->read_canvas();
    // Pixels left over from SetUp's frame would add a second colour, so this also proves that the
    // canvas is cleared.
    EXPECT_EQ(distinct_colours(p, 0, 0, p.width, p.height).size(), 1u);
}

TEST_F(RenderScene, BackgroundPictureCoversTheScreenBehindTheWorld) {
    auto* bg = world().create_object("Backdrop")->add_component<engine::SpriteRenderer>();
    bg->background = true;
    bg->sprite = engine::Sprite::load("pictures/backgrounds/bg0.png");
    backend->frame();
    engine::Picture p = backend->read_canvas();
    // The picture's deep purple top, where the camera's blue showed before; the cube still in front.
    Rgb top = pixel(p, 270, 20);
    // The clear colour has less red (38) than green (51), so this fails if the picture does not
    // show.
    EXPECT_GT(top.r, top.g);
    EXPECT_GT(top.b, top.g);
    Rgb centre = pixel(p, 270, 480);
    EXPECT_GT(centre.r, centre.b + 40);
}

TEST_F(RenderScene, ScreenshotIsAReadablePngOfTheCanvas) {
    std::string path = (std::filesystem::temp_directory_path() / "tumbleroo_render_scene_test.png").string();
    // A file left by an earlier run must not stand in for the new one.
    std::filesystem::remove(path);
    ASSERT_TRUE(backend->save_screenshot(path));
    int w = 0, h = 0, n = 0;
    // The 4 asks for RGBA whatever the file stores, to match the layout of Picture; n receives the
    // file's own channel count.
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(w, 540);
    EXPECT_EQ(h, 960);
    engine::Picture drawn = backend->read_canvas();
    // No frame is drawn between the screenshot and read_canvas(), and PNG is lossless, so the
    // bytes must match exactly.
    EXPECT_EQ(0, std::memcmp(data, drawn.rgba.data(), drawn.rgba.size())) << "the file holds what was drawn";
    stbi_image_free(data);
    std::filesystem::remove(path);
}

TEST_F(RenderScene, ScreenshotToAnUnwritablePlaceFails) {
    EXPECT_FALSE(backend->save_screenshot("/nonexistent-folder/shot.png"));
}

}  // namespace
