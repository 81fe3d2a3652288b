// The 3D world's own pieces: generated shapes, particle bursts and labels, letterboxing of the canvas.
#include <glm/gtc/quaternion.hpp>

#include <algorithm>

#include "engine/desktop/mesh_library.h"
#include "engine/desktop/renderer.h"
#include "engine/render/camera.h"
#include "engine/render/particle_effect.h"
#include "engine/render/text_label_3d.h"
#include "window_fixture.h"

namespace {

// A plain TEST without the window fixture, since make_shape() hands back vertices and indices that
// can be checked as data.
TEST(MeshShapes, EveryShapeFitsTheUnitCubeAndFacesOutward) {
    struct Case {
        const char* name;
        engine::gl::Shape shape;
    };
    const Case cases[] = {{"box", engine::gl::Shape::Box},         {"sphere", engine::gl::Shape::Sphere},
                          {"cylinder", engine::gl::Shape::Cylinder}, {"diamond", engine::gl::Shape::Diamond},
                          {"star", engine::gl::Shape::Star}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::gl::MeshData m = engine::gl::make_shape(c.shape);
        ASSERT_FALSE(m.indices.empty());
        // The bounds start the wrong way round, so the first vertex sets both.
        glm::vec3 lo(1e9f), hi(-1e9f);
        for (auto& v : m.vertices) {
            lo = glm::min(lo, v.position);
            hi = glm::max(hi, v.position);
            // Checks the length alone; which way a face points is judged below from its winding.
            EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-3f);
        }
        EXPECT_GE(std::min({lo.x, lo.y, lo.z}), -0.5001f);
        EXPECT_LE(std::max({hi.x, hi.y, hi.z}), 0.5001f);
        glm::vec3 extent = hi - lo;
        // Just the longest side has to come near 1, so a flat shape passes too.
        EXPECT_GT(std::max({extent.x, extent.y, extent.z}), 0.9f) << "about as big as the object's scale";
        // Counter-clockwise seen from outside: each face's winding normal points away from the centre, so
        // back faces can be culled.
        int inward = 0;
        // The indices form a triangle list, three to a face.
        for (std::size_t i = 0; i < m.indices.size(); i += 3) {
            glm::vec3 a = m.vertices[m.indices[i]].position, b = m.vertices[m.indices[i + 1]].position,
                      d = m.vertices[m.indices[i + 2]].position;
            glm::vec3 n = glm::cross(b - a, d - a);
            // A triangle with two equal corners has a zero cross product and so no direction to
            // judge.
            if (glm::length(n) < 1e-9f) continue;
            // The triangle's middle serves as the outward direction, which works because the
            // shapes surround the origin. A top face with its middle at y = 0.5 and its normal up
            // gives a positive product.
            if (glm::dot(n, (a + b + d) / 3.0f) < 0.0f) ++inward;
        }
        EXPECT_EQ(inward, 0);
    }
}

// The black clear colour means that lit pixels come from what a test adds. Objects stay at their
// default place, with the camera 6 units back along z.
class RenderWorld : public desktop_test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (IsSkipped()) return;
        auto* cam = world().create_object("Camera");
        cam->set_local_position({0.0f, 0.0f, -6.0f});
        cam->add_component<engine::Camera>()->clear_color = {0.0f, 0.0f, 0.0f, 1.0f};
    }
    int lit_pixels() {
        engine::Picture p = backend->read_canvas();
        int n = 0;
        for (std::size_t i = 0; i < p.rgba.size(); i += 4)
            if (p.rgba[i] + p.rgba[i + 1] + p.rgba[i + 2] > 60) ++n;
        return n;
    }
};

TEST_F(RenderWorld, ABurstShowsWhileItPlaysAndIsGoneAfterItsLifetime) {
    auto* effect = world().create_object("Sparks")->add_component<engine::ParticleEffect>();
    effect->burst_count = 30;
    effect->lifetime = 0.5f;
    effect->color = {1.0f, 0.8f, 0.2f, 1.0f};
    backend->frame();
    EXPECT_EQ(lit_pixels(), 0) << "nothing before play()";
    effect->play();
    backend->run_frames(5);
    // The count and the pixels are both checked, since particles may be counted yet not be
    // visible.
    EXPECT_EQ(backend->render_stats().particles, 30);
    EXPECT_GT(lit_pixels(), 100);
    // The burst has run 45 frames by now, which outlasts its 0.5 s if a frame takes more than
    // about 11 ms.
    backend->run_frames(40);
    EXPECT_EQ(backend->render_stats().particles, 0);
    EXPECT_EQ(lit_pixels(), 0);
}

TEST_F(RenderWorld, TheSameBurstDrawsTheSamePictureEveryRun) {
    auto* effect = world().create_object("Confetti")->add_component<engine::ParticleEffect>();
    effect->burst_count = 40;
    effect->play();
    backend->run_frames(10);
    engine::Picture first = backend->read_canvas();
    // Draws again without running a frame. If drawing moved the particles on or took fresh random
    // numbers, the two pictures would differ.
    backend->redraw();
    EXPECT_EQ(backend->read_canvas().rgba, first.rgba) << "drawing is a function of the state";
}

TEST_F(RenderWorld, LabelTextFacesTheCamera) {
    auto* label = world().create_object("Label")->add_component<engine::TextLabel3D>();
    label->set_text("60%");
    label->character_size = 1.0f;
    backend->frame();
    EXPECT_EQ(backend->render_stats().texts, 1);
    EXPECT_GT(lit_pixels(), 1000);
    // Turned away the object may be, the label still reads from the camera.
    label->object()->set_local_rotation(glm::angleAxis(glm::radians(80.0f), glm::vec3(0.0f, 1.0f, 0.0f)));
    backend->frame();
    // Text fixed to the turned object would appear at about 17 % of its width (cos 80°), leaving
    // far fewer lit pixels.
    EXPECT_GT(lit_pixels(), 1000);
}

class RenderLetterboxed : public RenderWorld {
    // Overrides the configuration alone, so the camera setup of RenderWorld is reused with a wider
    // window.
    engine::DesktopConfig config() override {
        auto c = desktop_test::test_config();
        c.window_width = 900;
        c.window_height = 960;
        return c;
    }
};

TEST_F(RenderLetterboxed, WideWindowDrawsTheCanvasBetweenBars) {
    // The canvas already fits the 960 height at full size, so the spare width is split evenly:
    // (900 - 540) / 2 = 180 on each side.
    EXPECT_EQ(backend->viewport(), (engine::PixelRect{180, 0, 540, 960}));
    EXPECT_EQ(world().screen.width, 540) << "the game's screen does not change with the window";
    // The bars are not part of the picture that is read back.
    EXPECT_EQ(backend->read_canvas().width, 540);
}

}  // namespace
