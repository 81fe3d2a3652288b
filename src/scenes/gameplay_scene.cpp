// The "GamePlay" scene, built in code: play area, manager, ball, camera, light, templates and the UI.
#include "scenes/gameplay_scene.h"

#include <array>
#include <memory>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "gameplay/ball_controll.h"
#include "ball/ball_look.h"
#include "gameplay/box_cam.h"
#include "ball/fllow_player.h"
#include "common/rota.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_output.h"  // AudioPlayer is made here: its voice type must be complete
#include "engine/audio/audio_player.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/io/log.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_effect.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text_label_3d.h"
#include "gameplay/game_manager.h"
#include "gameplay/star_gplay.h"
#include "gameplay/tiles.h"
#include "scenes/ingame_ui_layout.h"

using engine::Color;
using engine::MeshShape;
using engine::SceneObject;

// Sets the authored values that the play-screen classes keep private.
struct GamePlayAuthoring {
    // Filled by position in build_gameplay_scene. Five of the members share one type, so a changed
    // order here still compiles but hands the manager the wrong templates.
    struct Manager {
        engine::MeshRenderer* firts_tile1;
        engine::MeshRenderer* firts_tile2;
        SceneObject* Node_Template;
        SceneObject* Node_Finish;
        SceneObject* Star_Template;
        SceneObject* dimond_Template;
        SceneObject* first_note;
    };
    // Besides the object pointers, this copies two tuning values into the manager: where the track
    // starts and how long the song is held back after the start tap.
    static void author(Game_Manager& m, const Manager& a) {
        m.firts_tile1 = a.firts_tile1;
        m.firts_tile2 = a.firts_tile2;
        m.Node_Template = a.Node_Template;
        m.Node_Finish = a.Node_Finish;
        m.Star_Template = a.Star_Template;
        m.dimond_Template = a.dimond_Template;
        m.first_note = a.first_note;
        m.pos_curent = gameplay_tuning::k_pos_curent;
        m.delayAudio = gameplay_tuning::k_delay_audio;
    }
    static void author(Tiles& t, engine::MeshRenderer* top, engine::MeshRenderer* base) {
        t.firts_tile1 = top;
        t.firts_tile2 = base;
    }
};

namespace {

using Materials = std::vector<std::shared_ptr<engine::Material>>;

// The four colour schemes: tiles that stand out against the background picture of the same scheme.
Materials tile_materials() {
    // The position in this list is the scheme's number. build_gameplay_scene loads bg0.png to
    // bg3.png in the same order, so an entry moved or added here needs the same change there.
    const std::array<std::pair<const char*, Color>, 4> looks = {{
        {"tile_sunset", {1.0f, 0.62f, 0.28f, 1.0f}},
        {"tile_lagoon", {0.25f, 0.85f, 0.9f, 1.0f}},
        {"tile_meadow", {0.55f, 0.9f, 0.35f, 1.0f}},
        {"tile_orchid", {0.92f, 0.45f, 0.85f, 1.0f}},
    }};
    Materials out;
    for (const auto& [name, color] : looks) {
        auto m = engine::Material::make(name, color);
        // A weak glow of the tile's own colour, 15 % of it, so a side turned from the light keeps
        // its hue: the sunset red of 1.0 adds 0.15.
        m->emission = glm::vec3(color) * 0.15f;
        out.push_back(m);
    }
    return out;
}

// Unlit, so the scene's light does not shade it: pickups and the tile edge look equally bright
// from every side.
std::shared_ptr<engine::Material> glow_material(const char* name, Color color) {
    auto m = engine::Material::make(name, color);
    m->unlit = true;
    m->emission = glm::vec3(color);
    return m;
}

// A sound effect of the assets folder; a missing file leaves the effect silent, with one line saying so.
std::shared_ptr<engine::AudioClip> sound(const std::string& file) {
    std::string error;
    // Null on failure. Callers pass that straight to with_sound, which adds the player all the
    // same, so the objects are built alike with or without the file.
    auto clip = engine::AudioClip::open_wav(engine::assets_root() + "/sounds/" + file, &error);
    if (!clip) engine::log::warning("GamePlay: no sound " + file + " (" + error + "); that effect stays silent");
    return clip;
}

// Position and scale are relative to the parent, so a child of a scaled object, such as the ball,
// is scaled along with it.
SceneObject* child(SceneObject* parent, const char* name, glm::vec3 position = glm::vec3(0.0f),
                   glm::vec3 scale = glm::vec3(1.0f)) {
    SceneObject* o = parent->create_child(name);
    o->set_local_position(position);
    o->set_local_scale(scale);
    return o;
}

engine::MeshRenderer* mesh(SceneObject* o, MeshShape shape, std::shared_ptr<engine::Material> material) {
    auto* r = o->add_component<engine::MeshRenderer>();
    r->shape = shape;
    r->material = std::move(material);
    return r;
}

// Covers the settings that every burst here needs and returns the effect, so that callers can set
// the rest, such as spread, size or looping.
engine::ParticleEffect* burst(SceneObject* o, Color color, int count, float speed, float lifetime, float gravity) {
    auto* p = o->add_component<engine::ParticleEffect>();
    p->color = color;
    // The same hue at zero alpha, so the sparks fade out instead of changing colour.
    p->end_color = Color(color.x, color.y, color.z, 0.0f);
    p->burst_count = count;
    p->speed = speed;
    p->lifetime = lifetime;
    p->gravity = gravity;
    return p;
}

void with_sound(SceneObject* o, std::shared_ptr<engine::AudioClip> clip) {
    auto* a = o->add_component<engine::AudioPlayer>();
    a->set_clip(std::move(clip));
}

// A tile's body: the top and the base take the scheme's material; returns their renderers.
std::pair<engine::MeshRenderer*, engine::MeshRenderer*> tile_body(SceneObject* tile, glm::vec3 size,
                                                                   const Materials& materials) {
    // The slab is 0.06 thick and centred 0.03 down, which puts its upper face exactly at the
    // tile's origin. Placing a tile therefore means placing its top.
    auto* top = mesh(child(tile, "Top", {0.0f, -0.03f, 0.0f}, {size.x, 0.06f, size.z}), MeshShape::Cube, materials[0]);
    const float base_h = size.y - 0.06f;
    // The base hangs directly under the slab. For a tile 0.25 high it is 0.19 high, centred at
    // -0.155, and spans -0.06 to -0.25. At 92 % of the width and length it leaves the top
    // overhanging a little.
    auto* base = mesh(child(tile, "Base", {0.0f, -0.06f - base_h * 0.5f, 0.0f}, {size.x * 0.92f, base_h, size.z * 0.92f}),
                      MeshShape::Cube, materials[0]);
    // One box covers top and base together. With a height of 0.25 its centre is at -0.125, so its
    // upper face is at 0 and coincides with the visible top the ball lands on.
    auto* box = tile->add_component<engine::BoxCollider>();
    box->center = glm::vec3(0.0f, -size.y * 0.5f, 0.0f);
    box->size = size;
    return {top, base};
}

SceneObject* build_tile_template(SceneObject* holder, const Materials& materials) {
    SceneObject* tile = holder->create_child("Node_Template");
    auto [top, base] = tile_body(tile, gameplay_tuning::k_tile_size, materials);
    auto* tiles = tile->add_component<Tiles>();
    // The tile gets the whole list of schemes, while its two renderers start with the first one;
    // author hands it those renderers so they can be given another.
    tiles->materials = materials;
    GamePlayAuthoring::author(*tiles, top, base);
    // A light strip along the tile's near edge: the one part that keeps its colour in every scheme.
    const glm::vec3 s = gameplay_tuning::k_tile_size;
    // With a tile length of 1.0 the strip runs from z -0.50 to -0.42, flush with the near edge.
    // Its upper face is at 0.005, just above the slab, so the two surfaces do not flicker through
    // each other.
    mesh(child(tile, "Edge", {0.0f, -0.02f, -s.z * 0.5f + 0.04f}, {s.x, 0.05f, 0.08f}), MeshShape::Cube,
         glow_material("tile_edge", {1.0f, 1.0f, 0.95f, 1.0f}));
    SceneObject* land = child(tile, "LandEffect", {0.0f, 0.02f, 0.0f});
    burst(land, {1.0f, 1.0f, 0.85f, 1.0f}, 14, 2.5f, 0.45f, 4.0f)->spread_degrees = 80.0f;
    with_sound(land, sound("land.wav"));
    return tile;
}

// The end of the track: a platform with confetti and fireworks. It gets no collider here, unlike
// the tile, the star and the diamond.
SceneObject* build_finish_template(SceneObject* holder) {
    SceneObject* finish = holder->create_child("Node_Finish");
    mesh(child(finish, "Platform", {0.0f, -0.15f, 0.0f}, {4.0f, 0.3f, 4.0f}), MeshShape::Cylinder,
         engine::Material::make("finish_platform", {1.0f, 0.85f, 0.3f, 1.0f}));
    SceneObject* confetti = child(finish, "Confetti", {0.0f, 0.2f, 0.0f});
    auto* c = burst(confetti, {1.0f, 0.4f, 0.6f, 1.0f}, 60, 5.0f, 1.6f, 5.0f);
    c->duration = 0.4f;
    c->spread_degrees = 50.0f;
    SceneObject* fireworks = child(finish, "Fireworks", {0.0f, 3.0f, 2.0f});
    auto* f = burst(fireworks, {1.0f, 0.95f, 0.5f, 1.0f}, 80, 4.0f, 1.2f, 1.5f);
    f->size = 0.2f;
    with_sound(fireworks, sound("finish.wav"));
    return finish;
}

// The collider sits on the root and the spin on the Body child, so the label and the two bursts
// stay still while the star turns.
SceneObject* build_star_template(SceneObject* holder) {
    SceneObject* star = holder->create_child("Star_Template");
    star->add_component<Star_GPlay>();
    auto* area = star->add_component<engine::SphereCollider>();
    area->radius = 0.35f;
    area->is_trigger = true;  // rays pass it: the landing test sees only tiles
    SceneObject* body = child(star, "Body", glm::vec3(0.0f), glm::vec3(0.55f));
    mesh(body, MeshShape::Star, glow_material("star_gold", {1.0f, 0.85f, 0.2f, 1.0f}));
    auto* spin = body->add_component<rota>();
    spin->value = 3.0f;
    spin->roate_y = true;
    burst(child(star, "Sparkle"), {1.0f, 0.95f, 0.6f, 1.0f}, 24, 3.0f, 0.5f, 0.0f);
    SceneObject* flash = child(star, "Flash");
    burst(flash, {1.0f, 0.8f, 0.2f, 1.0f}, 12, 1.2f, 0.8f, -1.0f)->size = 0.25f;
    with_sound(flash, sound("star.wav"));
    SceneObject* label = child(star, "Label", {0.0f, 0.75f, 0.0f});
    auto* text = label->add_component<engine::TextLabel3D>();
    text->character_size = 0.35f;
    text->bold = true;
    text->color = {1.0f, 1.0f, 1.0f, 1.0f};
    label->set_active(false);  // shown, with its text, when the star is placed
    return star;
}

// Laid out like the star: trigger on the root, spin on the gem. The halo is a separate child
// beside the gem, so it does not turn with it.
SceneObject* build_diamond_template(SceneObject* holder) {
    SceneObject* diamond = holder->create_child("dimond_Template");
    auto* area = diamond->add_component<engine::SphereCollider>();
    area->radius = 0.3f;
    // As with the star, a trigger, so that the landing test does not take a diamond for ground.
    area->is_trigger = true;
    SceneObject* gem = child(diamond, "Gem", {0.0f, 0.15f, 0.0f}, glm::vec3(0.4f));
    mesh(gem, MeshShape::Diamond, glow_material("diamond_blue", {0.35f, 0.8f, 1.0f, 1.0f}));
    auto* spin = gem->add_component<rota>();
    spin->value = 4.0f;
    spin->roate_y = true;
    SceneObject* shine = child(diamond, "Shine", {0.0f, 0.15f, 0.0f}, glm::vec3(0.55f));
    auto* halo = shine->add_component<engine::SpriteRenderer>();
    halo->color = {0.6f, 0.9f, 1.0f, 0.35f};
    halo->size = {1.0f, 1.0f};
    SceneObject* flash = child(diamond, "Flash", {0.0f, 0.15f, 0.0f});
    burst(flash, {0.5f, 0.9f, 1.0f, 1.0f}, 20, 2.5f, 0.6f, 2.0f);
    with_sound(flash, sound("diamond.wav"));
    return diamond;
}

}  // namespace

// Builds the hidden templates, then the play area with ball and camera, and wires the manager near
// the end, when everything it points to exists. The interface comes last, as a child of the play
// area.
void build_gameplay_scene(engine::Scene& scene) {
    using namespace gameplay_tuning;
    // The template tile, the first tile and the manager all receive these same material objects,
    // so a change to one material shows on each tile that wears it.
    const Materials materials = tile_materials();

    // Templates first and hidden: copies are made from them, never shown themselves.
    SceneObject* templates = scene.create_object("Templates");
    templates->set_active(false);
    SceneObject* node_template = build_tile_template(templates, materials);
    SceneObject* node_finish = build_finish_template(templates);
    SceneObject* star_template = build_star_template(templates);
    SceneObject* dimond_template = build_diamond_template(templates);

    SceneObject* play = scene.create_object("GamePlay");

    SceneObject* manager_object = child(play, "Game_Manager");
    manager_object->add_component<engine::AudioPlayer>();
    auto* manager = manager_object->add_component<Game_Manager>();

    SceneObject* backdrop = child(play, "Background");
    auto* bg = backdrop->add_component<engine::SpriteRenderer>();
    bg->background = true;

    SceneObject* sun = child(play, "Sun");
    sun->add_component<engine::Light>();

    // A real tile, not a template: the one under the ball at the start. It stands at y -0.3, so
    // its top touches the underside of a ball of radius 0.3 centred at 0.
    SceneObject* first_note = child(play, "first_note", k_pos_curent);
    // This tile has no Tiles component to hold its renderers, so they are passed to the manager
    // directly further down.
    auto [first_top, first_base] = tile_body(first_note, k_first_note_size, materials);

    // The unit sphere is 1 across, so a scale of 0.6 gives the radius of 0.3. Children of the ball
    // inherit that scale.
    SceneObject* ball_object = child(play, "Ball", glm::vec3(0.0f), glm::vec3(k_ball_radius * 2.0f));
    // The ball wears the picture of the ball chosen in the shop on a skin of its own that turns as it rolls.
    auto* look = ball_object->add_component<BallLook>();
    // This is the radius in world units, 0.3, whereas the collider below takes its radius in the
    // ball's own scaled units.
    look->radius = k_ball_radius;
    look->body = mesh(child(ball_object, "Skin"), MeshShape::Sphere,
                      engine::Material::make("ball", {0.97f, 0.97f, 1.0f, 1.0f}));
    ball_object->add_component<engine::SphereCollider>()->radius = 0.5f;  // the unit sphere, scaled to the ball
    auto* ball = ball_object->add_component<Ball_Controll>();
    ball->scaleHeight = k_scale_height;
    ball->minHeight = k_min_height;
    ball->maxHeight = k_max_height;
    // Derived from the camera: 6 × sin 26° + 7.5 × cos 26° is about 9.37, and a tenth of that
    // gives 0.937. A change to the camera's height, distance or pitch changes the steering gain
    // with it.
    ball->Senstivity = k_senstivity;
    ball->MinX = k_min_x;
    ball->MaxX = k_max_x;
    ball->Tranf = ball_object;
    // Scaled by the ball as well: 1.6 × 0.6 makes the halo 0.96 across, around a ball of 0.6.
    SceneObject* glow = child(ball_object, "Glow", glm::vec3(0.0f), glm::vec3(1.6f));
    auto* halo = glow->add_component<engine::SpriteRenderer>();
    halo->color = {1.0f, 1.0f, 0.9f, 0.3f};
    SceneObject* trail = child(ball_object, "Trail");
    // The burst helper sets up a single burst; loop and play_on_enable turn it into a trail that
    // starts with the ball and keeps going.
    auto* sparks = burst(trail, {1.0f, 1.0f, 1.0f, 0.7f}, 6, 0.3f, 0.35f, 0.0f);
    sparks->loop = true;
    sparks->play_on_enable = true;
    sparks->size = 0.12f;

    SceneObject* camera_object = child(play, "Main Camera", k_camera_position);
    // A positive turn about x tips the forward z axis downwards, so the camera looks down on the
    // track ahead.
    const glm::quat pitch = glm::angleAxis(glm::radians(k_camera_pitch_degrees), glm::vec3(1.0f, 0.0f, 0.0f));
    camera_object->set_local_rotation(pitch);
    auto* camera = camera_object->add_component<engine::Camera>();
    camera->clear_to_color = false;
    camera_object->add_component<Fllow_Player>()->Player = ball_object;
    // The cleanup volume rides with the camera; its box stays aligned with the world, so only its centre is
    // turned into the camera's frame.
    const float depth = k_cleanup_far - k_cleanup_near;
    // Worked through: the depth is 27.5, so the middle lies 16.25 behind the ball. Seen from a
    // camera 6 up and 7.5 back, that is (0, -6, -8.75). The box then reaches from 30 to 2.5 units
    // behind the ball.
    const glm::vec3 centre_from_camera(0.0f, -k_camera_position.y,
                                       -(k_cleanup_near + depth * 0.5f) - k_camera_position.z);
    // The camera's own pitch is applied to a child's position, so the offset is turned back by the
    // inverse first. Without it the box would swing away from the track as the pitch grows.
    SceneObject* cleanup = child(camera_object, "Box_Cam", glm::inverse(pitch) * centre_from_camera);
    auto* volume = cleanup->add_component<engine::BoxCollider>();
    volume->is_trigger = true;
    volume->size = glm::vec3(8.0f, 6.0f, depth);
    cleanup->add_component<Box_Cam>();

    manager->bg = bg;
    // The count of four has to match tile_materials, since picture and tile colour are paired by
    // index.
    for (int i = 0; i < 4; ++i)
        manager->sp_bg.push_back(engine::Sprite::load("pictures/backgrounds/bg" + std::to_string(i) + ".png"));
    manager->materials = materials;
    manager->GamePlay = play;
    manager->speednode = k_speednode;
    manager->ball = ball;
    // The braces fill the Manager struct in the order of its members.
    GamePlayAuthoring::author(*manager, {first_top, first_base, node_template, node_finish, star_template,
                                         dimond_template, first_note});

    // The play screen's interface lives in the play area, so hiding the play area hides all of it.
    build_ingame_ui(scene, play);
}
