// Smoothed edges: the canvas is drawn with several samples a pixel, so the border of a shape blends into the
// backdrop behind it; where fewer than two samples are had, one log line says so and edges stay hard. A
// software rasterizer draws without unless asked, and says so.
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <string>

#include "engine/io/test_files.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "window_fixture.h"

namespace {

const glm::vec3 k_backdrop{0.1f, 0.1f, 0.4f};

struct Asked {
    const char* name;
    int samples;
    bool on_software;
};

class RenderEdges : public desktop_test::WindowTest, public ::testing::WithParamInterface<Asked> {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (IsSkipped()) return;
        auto& w = world();
        auto* cam = w.create_object("Main Camera");
        cam->set_local_position({0.0f, 0.0f, -6.0f});
        cam->add_component<engine::Camera>();
        // An opaque backdrop, as every scene of the game has (its copy is how the picture starts).
        auto* backdrop = w.create_object("Backdrop")->add_component<engine::SpriteRenderer>();
        backdrop->background = true;
        backdrop->color = {k_backdrop, 1.0f};
        // A box seen face on, turned about the view axis: its outline crosses the pixel grid at a slant.
        auto* box = w.create_object("Box");
        box->set_local_scale({2.0f, 2.0f, 0.2f});
        box->set_local_rotation(glm::angleAxis(glm::radians(20.0f), glm::vec3(0.0f, 0.0f, 1.0f)));
        box->add_component<engine::MeshRenderer>()->material = engine::Material::make("tile", {1.0f, 0.9f, 0.2f, 1.0f});
        backend->frame();
    }
    engine::DesktopConfig config() override {
        auto c = desktop_test::test_config();
        c.samples = GetParam().samples;
        c.samples_on_software = GetParam().on_software;
        return c;
    }
    // Pixels that mix the blue backdrop with the yellow box. The box's rounded rim is shaded darker, so a mix
    // is told by its hue, not its brightness: blue takes 67 % of the backdrop's light and 8 % of the face's,
    // however lit; a pixel between a fifth and a half blue lies on the outline and holds both.
    int blended_pixels() {
        const engine::Picture p = backend->read_canvas();
        int blended = 0;
        for (std::size_t i = 0; i + 3 < p.rgba.size(); i += 4) {
            const float sum = static_cast<float>(p.rgba[i] + p.rgba[i + 1] + p.rgba[i + 2]);
            const float blue = sum > 0.0f ? static_cast<float>(p.rgba[i + 2]) / sum : 0.0f;
            if (blue > 0.2f && blue < 0.5f) ++blended;
        }
        return blended;
    }
    test_files::LogCapture log;
};

TEST_P(RenderEdges, SlantedEdgesBlendIntoTheBackdropWhereSamplesAreHad) {
    const engine::Picture p = backend->read_canvas();
    const std::uint8_t* corner = &p.rgba[0];
    EXPECT_NEAR(corner[2], 102, 2) << "the backdrop fills the canvas";
    // The box's outline is some 900 pixels long at this distance; smoothed, most of its pixels mix the two
    // colours. Hard, only the rim's sky light tints a few (about 100 here).
    // The first picture is drawn straight into the window whatever the samples (the window shows sooner).
    EXPECT_LT(blended_pixels(), 200) << "the first picture's outline is hard";
    backend->frame();
    auto said = [&](const char* what) {
        return std::count_if(log.lines.begin(), log.lines.end(),
                             [&](const std::string& l) { return l.find(what) != std::string::npos; });
    };
    const bool software = !backend->software_rasterizer().empty();
    const Asked& asked = GetParam();
    if (asked.samples >= 2 && (asked.on_software || !software)) {
        EXPECT_GE(backend->samples(), 2);
        EXPECT_EQ(said("no multisampling"), 0);
        EXPECT_GT(blended_pixels(), 450) << "from the second picture on the outline is smoothed";
    } else {
        EXPECT_EQ(backend->samples(), 0);
        EXPECT_EQ(said("no multisampling"), 1) << "one line says why edges are hard";
        if (asked.samples >= 2) {
            EXPECT_EQ(said("software rasterizer"), 1);
        }
        EXPECT_LT(blended_pixels(), 200) << "a hard outline";
    }
}

INSTANTIATE_TEST_SUITE_P(Samples, RenderEdges,
                         ::testing::Values(Asked{"Multisampled", 4, true}, Asked{"NoneOffered", 1, false},
                                           Asked{"ByDefault", 4, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
