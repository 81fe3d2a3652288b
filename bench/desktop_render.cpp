// Frames per second of a play-like scene in the desktop window (60 tiles, ball, pickups, particles, full HUD)
// at 540 x 960, and the time from open() to the first frame drawn. Runs offscreen without an X display.
// TUMBLEROO_BENCH_SHOT=FILE also writes one frame of the scene as PNG, to look at.
#include <benchmark/benchmark.h>

#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/desktop/desktop_backend.h"
#include "engine/desktop/renderer.h"
#include "engine/io/log.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_effect.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text_label_3d.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"

namespace {

using engine::Color;
using engine::SceneObject;

constexpr int k_tiles = 60;
// Distance along z between tile centres: tile 59, the last, lies at 129.8.
constexpr float k_tile_gap = 2.2f;

// Sideways position of tile i, within 1.8 of the centre line (1.3 + 0.5). It depends on the index
// alone, so tiles, pickups, ball and finish agree on the track's path without sharing a table.
float lane(int i) { return 1.3f * std::sin(static_cast<float>(i) * 0.55f) + 0.5f * std::sin(static_cast<float>(i) * 1.7f); }

// The ball hops along the track; the camera follows from behind and above.
class Hopper : public engine::ComponentOf<Hopper> {
public:
    // Not owned; the scene builder sets it after adding the component, and while it is null only
    // the ball moves.
    SceneObject* camera = nullptr;
    void on_update() override {
        float t = static_cast<float>(world().time.time);
        // Four units a second, starting over after 48 gaps (105.6 units, 26.4 s), so that twelve
        // tiles still lie ahead of the ball at the turn and the view does not run empty in a long
        // run.
        float along = std::fmod(t * 4.0f, k_tile_gap * (k_tiles - 12));
        // Progress from tile i to the next, 0 to 1. At t = 1 s, along is 4.0, so i is 1 and hop is
        // 1.8 / 2.2 = 0.82: x is 82% of the way from lane(1) to lane(2), and the height is about
        // 0.98.
        float hop = std::fmod(along, k_tile_gap) / k_tile_gap;
        int i = static_cast<int>(along / k_tile_gap);
        float x = glm::mix(lane(i), lane(i + 1), hop);
        // The parabola is zero at both tiles and highest halfway, at 0.65 + 2.2 * 0.25 = 1.2.
        object()->set_local_position({x, 0.65f + 2.2f * hop * (1.0f - hop), along});
        // Following only 0.6 of the sideways movement makes the view sway less than the ball, and
        // the fixed height keeps the hops out of it.
        if (camera) camera->set_local_position({x * 0.6f, 6.2f, along - 7.0f});
    }
};

class Spin : public engine::ComponentOf<Spin> {
public:
    // Scaled by the frame's time step, so a turn takes three seconds of game time at any frame
    // rate.
    void on_update() override { object()->rotate_local({0.0f, 1.0f, 0.0f}, 120.0f * world().time.delta_time); }
};

// Returns the object, not its rectangle, so that calls nest: the text and image helpers add their
// component to the box just made.
SceneObject* ui_box(SceneObject* parent, const char* name, glm::vec2 anchor, glm::vec2 pos, glm::vec2 size) {
    SceneObject* o = parent->create_child(name);
    o->add_component<engine::UiRect>()->place(anchor, pos, size);
    return o;
}

engine::Text* ui_text(SceneObject* o, const std::string& s, float size, bool bold, Color color = engine::k_white) {
    auto* t = o->add_component<engine::Text>();
    t->set_text(s);
    t->font_size = size;
    t->bold = bold;
    t->color = color;
    return t;
}

// Returns the component so that the caller can go on to set the fill fields, as the progress bar
// and the ring do.
engine::Image* ui_image(SceneObject* o, Color color) {
    auto* i = o->add_component<engine::Image>();
    i->color = color;
    return i;
}

// Needs the world of a backend already opened. Every position follows from an index or a constant,
// with no random choice here, so each run builds the same scene.
void build_play_scene(engine::World& world) {
    world.create_scene("bench");
    auto* bg = world.create_object("Backdrop")->add_component<engine::SpriteRenderer>();
    bg->background = true;
    bg->sprite = engine::Sprite::load("pictures/backgrounds/bg0.png");

    auto* cam_obj = world.create_object("Main Camera");
    // Tilts the view down: from a height of 6.2 its centre meets y = 0 about 11.7 units ahead,
    // some 4.7 beyond the ball.
    cam_obj->set_local_rotation(glm::angleAxis(glm::radians(28.0f), glm::vec3(1.0f, 0.0f, 0.0f)));
    auto* cam = cam_obj->add_component<engine::Camera>();
    // The backdrop sprite fills the frame behind the track instead of a clear colour.
    cam->clear_to_color = false;
    cam->fov_y_degrees = 55.0f;
    auto* sun = world.create_object("Sun");
    sun->add_component<engine::Light>();

    auto tile_a = engine::Material::make("tile_a", {1.0f, 0.55f, 0.75f, 1.0f});
    auto tile_b = engine::Material::make("tile_b", {0.72f, 0.5f, 1.0f, 1.0f});
    auto star = engine::Material::make("star", {1.0f, 0.82f, 0.25f, 1.0f});
    star->set_float("_Glow", 0.25f);
    auto gem = engine::Material::make("diamond", {0.35f, 0.9f, 1.0f, 1.0f});
    gem->set_float("_Glow", 0.2f);
    for (int i = 0; i < k_tiles; ++i) {
        auto* tile = world.create_object("tile");
        tile->set_local_position({lane(i), 0.0f, static_cast<float>(i) * k_tile_gap});
        tile->set_local_scale({1.5f, 0.28f, 1.5f});
        tile->add_component<engine::MeshRenderer>()->material = i % 2 ? tile_a : tile_b;
        // Stars on tiles 4, 13, ... 58 and diamonds on 7, 16, ... 52: seven and six, thirteen
        // spinning pickups in all.
        if (i % 9 == 4 || i % 9 == 7) {
            auto* pickup = world.create_object(i % 9 == 4 ? "star" : "diamond");
            // The pickup is an object of its own, not a child of the tile, whose flat scale would
            // squash it; hence the copied position.
            pickup->set_local_position(tile->local_position() + glm::vec3(0.0f, 0.9f, 0.0f));
            pickup->set_local_scale(glm::vec3(0.75f));
            auto* m = pickup->add_component<engine::MeshRenderer>();
            m->shape = i % 9 == 4 ? engine::MeshShape::Star : engine::MeshShape::Diamond;
            m->material = i % 9 == 4 ? star : gem;
            pickup->add_component<Spin>();
        }
    }
    auto* finish = world.create_object("finish");
    // Index 60 is one past the last tile, which puts the disc at z = 134; the ball starts over
    // before it gets there.
    finish->set_local_position({lane(k_tiles), -0.1f, k_tiles * k_tile_gap + 2.0f});
    finish->set_local_scale({5.0f, 1.0f, 5.0f});
    auto* fm = finish->add_component<engine::MeshRenderer>();
    fm->shape = engine::MeshShape::Disc;
    fm->material = engine::Material::make("finish", {1.0f, 0.95f, 0.8f, 1.0f});

    auto* label = world.create_object("label");
    label->set_local_position({lane(14), 2.0f, 14 * k_tile_gap});
    auto* l = label->add_component<engine::TextLabel3D>();
    l->set_text("30%");
    l->character_size = 1.0f;
    l->bold = true;

    auto* ball = world.create_object("Ball");
    ball->set_local_scale(glm::vec3(0.8f));
    auto* ball_mesh = ball->add_component<engine::MeshRenderer>();
    ball_mesh->shape = engine::MeshShape::Sphere;
    ball_mesh->material = engine::Material::make("ball", {1.0f, 1.0f, 1.0f, 1.0f});
    ball->add_component<Hopper>()->camera = cam_obj;
    auto* glow = ball->create_child("Glow");
    // Relative to the ball's own scale: 0.8 * 1.5 makes the glow 1.2 across the world's axes, and
    // as a child it follows the hops by itself.
    glow->set_local_scale(glm::vec3(1.5f));
    auto* gm = glow->add_component<engine::MeshRenderer>();
    gm->shape = engine::MeshShape::Sphere;
    gm->material = engine::Material::make("glow", {1.0f, 0.9f, 1.0f, 0.18f});
    gm->material->unlit = true;
    auto* trail = ball->add_component<engine::ParticleEffect>();
    trail->loop = true;
    trail->burst_count = 24;
    trail->duration = 0.4f;
    // Longer than the duration, so particles of one round are still alive when the next begins.
    trail->lifetime = 0.5f;
    trail->speed = 0.6f;
    trail->size = 0.3f;
    trail->color = {1.0f, 0.8f, 1.0f, 0.8f};
    trail->play();
    for (int k = 0; k < 3; ++k) {
        auto* sparks = world.create_object("sparks");
        // Tiles 3, 8 and 13, all near the start of the track.
        sparks->set_local_position({lane(3 + k * 5), 0.3f, (3 + k * 5) * k_tile_gap});
        auto* p = sparks->add_component<engine::ParticleEffect>();
        p->loop = true;
        p->burst_count = 40;
        p->duration = 0.8f;
        p->lifetime = 0.8f;
        p->speed = 3.0f;
        p->gravity = 4.0f;
        p->spread_degrees = 60.0f;
        p->color = k % 2 ? Color(1.0f, 0.85f, 0.3f, 1.0f) : Color(0.6f, 0.95f, 1.0f, 1.0f);
        p->end_color = {1.0f, 0.5f, 0.8f, 0.0f};
        p->play();
    }

    // The HUD: score, progress bar with three star marks, pause button, tap-to-start, revival ring.
    auto* hud = world.create_object("HUD");
    hud->add_component<engine::Canvas>();
    // The root covers the whole canvas, so the anchors of the boxes below refer to the screen's
    // edges.
    hud->add_component<engine::UiRect>()->stretch();
    ui_text(ui_box(hud, "Score", {0.5f, 1.0f}, {0.0f, -150.0f}, {300.0f, 100.0f}), "1275", 84.0f, true);
    auto* track = ui_box(hud, "Progress", {0.5f, 1.0f}, {0.0f, -60.0f}, {380.0f, 18.0f});
    ui_image(track, {1.0f, 1.0f, 1.0f, 0.25f});
    auto* fill = ui_image(ui_box(track, "Fill", {0.5f, 0.5f}, {0.0f, 0.0f}, {380.0f, 18.0f}), {1.0f, 0.45f, 0.7f, 1.0f});
    fill->fill_method = engine::FillMethod::Horizontal;
    // Shows 171 of the 380 units. The star marks stand at 0.33, 0.66 and 0.99 of the track, so
    // only the first is passed and coloured gold.
    fill->fill_amount = 0.45f;
    for (int s = 0; s < 3; ++s) {
        auto* mark = ui_box(track, "StarMark", {0.33f * static_cast<float>(s + 1), 0.5f}, {0.0f, 0.0f}, {34.0f, 34.0f});
        ui_image(mark, s == 0 ? Color(1.0f, 0.82f, 0.25f, 1.0f) : Color(0.35f, 0.3f, 0.5f, 1.0f));
    }
    auto* pause = ui_box(hud, "Pause", {0.0f, 1.0f}, {50.0f, -55.0f}, {56.0f, 56.0f});
    ui_image(pause, {0.0f, 0.0f, 0.0f, 0.3f});
    pause->add_component<engine::Button>();
    ui_text(ui_box(pause, "II", {0.5f, 0.5f}, {0.0f, 0.0f}, {56.0f, 56.0f}), "II", 30.0f, true);
    auto* tap = ui_box(hud, "TapToStart", {0.5f, 0.0f}, {0.0f, 170.0f}, {460.0f, 70.0f});
    ui_text(tap, "TAP TO START", 44.0f, true);
    auto* ring_back = ui_box(hud, "RevivalRing", {0.5f, 0.0f}, {0.0f, 330.0f}, {120.0f, 120.0f});
    ui_image(ring_back, {1.0f, 1.0f, 1.0f, 0.2f});
    auto* ring = ui_image(ui_box(ring_back, "Fill", {0.5f, 0.5f}, {0.0f, 0.0f}, {120.0f, 120.0f}), {0.4f, 1.0f, 0.6f, 1.0f});
    ring->fill_method = engine::FillMethod::Radial360;
    ring->fill_origin = engine::FillOrigin::Top;
    ring->fill_amount = 0.7f;
    // Covers the middle of the 120-unit fill and leaves a rim 12 units wide, which makes the
    // radial fill look like a ring.
    ui_image(ui_box(ring_back, "Hole", {0.5f, 0.5f}, {0.0f, 0.0f}, {96.0f, 96.0f}), {0.2f, 0.12f, 0.35f, 1.0f});
    ui_text(ui_box(ring_back, "Count", {0.5f, 0.5f}, {0.0f, 0.0f}, {96.0f, 96.0f}), "4", 56.0f, true);
}

engine::DesktopConfig bench_config() {
    // The last argument 0 keeps a driver already named in the environment. SDL reads the variable
    // when its video starts, so this must run before open(); as the argument of open() it does.
    if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    engine::DesktopConfig c;
    // Without pacing, frames follow one another as fast as they are drawn, while the fixed step
    // advances the game by 20 ms a frame: the scene moves through the same frames on a slow and a
    // fast machine.
    c.pace_frames = false;
    c.fixed_step_seconds = 1.0f / 50.0f;
    return c;
}

void BM_DesktopPlayFrame(benchmark::State& state) {
    engine::log::set_echo(false);
    engine::DesktopBackend backend;
    if (!backend.open(bench_config())) {
        state.SkipWithError("no video driver with OpenGL 3.3");
        return;
    }
    build_play_scene(backend.world());
    // Warm-up: the costs of first use stay out of the timed frames, and so does the screenshot
    // below.
    for (int i = 0; i < 20; ++i) backend.frame();
    if (const char* shot = std::getenv("TUMBLEROO_BENCH_SHOT")) backend.save_screenshot(shot);
    long long frames = 0;
    for (auto _ : state) {
        backend.frame();
        ++frames;
    }
    // A rate counter divides by elapsed time, which UseRealTime makes wall time. The library may
    // call this function several times with growing iteration counts, each with its own window and
    // scene.
    state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    // Of the last frame drawn, not a sum.
    state.counters["draw_calls"] = backend.render_stats().draw_calls;
}
BENCHMARK(BM_DesktopPlayFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

void BM_OpenToFirstFrame(benchmark::State& state) {
    engine::log::set_echo(false);
    double total = 0.0;
    long long runs = 0;
    for (auto _ : state) {
        // A new backend for each iteration, since only the first frame after opening is of
        // interest.
        engine::DesktopBackend backend;
        if (!backend.open(bench_config())) {
            state.SkipWithError("no video driver with OpenGL 3.3");
            return;
        }
        build_play_scene(backend.world());
        backend.frame();
        // With UseManualTime only this value counts, so closing the window at the end of the
        // iteration is not measured.
        state.SetIterationTime(backend.first_frame_seconds());
        total += backend.first_frame_seconds();
        ++runs;
    }
    // The mean over the runs; the test avoids dividing by zero when none finished.
    state.counters["first_frame_ms"] = runs ? total / static_cast<double>(runs) * 1000.0 : 0.0;
}
BENCHMARK(BM_OpenToFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
