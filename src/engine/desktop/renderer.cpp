// The renderer: one pass over the scenes gathers what is drawn, then backdrop, world, particles and UI follow.
#include "engine/desktop/renderer.h"

#include "engine/desktop/gl_api.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <map>
#include <cmath>
#include <numbers>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/desktop/gl_program.h"
#include "engine/desktop/mesh_library.h"
#include "engine/desktop/shader_sources.h"
#include "engine/desktop/text_cache.h"
#include "engine/desktop/texture.h"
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
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_draw_list.h"
#include "engine/ui/ui_rect.h"

namespace engine {
namespace {

// Draws one picture of a World: backdrop, meshes, sprites, labels, particles, then the UI.
// Renderer::draw gathers the visible components into per-frame lists, takes the main camera's
// vectors, sorts by depth and runs the passes in that order, each relying on the blend, depth and
// culling state left by the one before. The canvas goes straight into the window or into a
// multisampled target that is resolved at the end. Textures for sprites and fitted texts are
// cached across frames, while the gathered raw pointers are meant for a single draw. create() must
// have succeeded before draw(), and the GL context must be current for both.
constexpr float k_pi = std::numbers::pi_v<float>;
// The colour of the bars beside a letterboxed canvas.
constexpr glm::vec3 k_bar_color{0.03f, 0.03f, 0.05f};
// A pressed button shrinks a little under the finger, besides its tint.
constexpr float k_pressed_scale = 0.94f;
// Texts of 3D labels are rasterised at this line height and scaled: they are few and large.
constexpr float k_label_line_pixels = 72.0f;

// Disc and Cylinder share a mesh; gather() flattens the model matrix for a Disc. The last return
// covers values outside the enum.
gl::Shape shape_of(MeshShape s) {
    switch (s) {
        case MeshShape::Cube: return gl::Shape::Box;
        case MeshShape::Sphere: return gl::Shape::Sphere;
        case MeshShape::Cylinder:
        case MeshShape::Disc: return gl::Shape::Cylinder;
        case MeshShape::Quad: return gl::Shape::Quad;
        case MeshShape::Diamond: return gl::Shape::Diamond;
        case MeshShape::Star: return gl::Shape::Star;
    }
    return gl::Shape::Box;
}

// A quad is a single sheet, so culling its back would make it vanish when seen from behind;
// draw_meshes() asks here before it turns culling on.
bool is_closed(MeshShape s) { return s != MeshShape::Quad; }

// A small, well-mixed hash: the same effect and particle always give the same direction.
std::uint32_t mix(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}
// Advances the state and returns a number in [0, 1). The top 24 bits are used because a float
// holds each 24-bit integer exactly, so the largest result is 16777215 / 16777216 and never rounds
// up to 1.
float unit(std::uint32_t& state) {
    state = mix(state + 0x9e3779b9U);
    return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
}

// Uploaded as it lies in memory: the attribute pointers set in create() read four floats at offset
// 0 (centre in xyz, size in w) and four colour floats after them. A change of layout must be made
// in both places.
struct ParticleInstance {
    glm::vec4 center_size;
    glm::vec4 color;
};

// The matrix is stored rather than read again from the object, since for a Disc it holds the
// flattening as well. The depth stays 0 until sort_by_depth() fills it in.
struct MeshItem {
    MeshRenderer* renderer;
    glm::mat4 model;
    float depth;
};

struct SpriteItem {
    SpriteRenderer* renderer;
    float depth;
};

// What one backdrop layer looked like: the sprite's serial, or 0 for a layer without a sprite, and
// its colour. Two equal lists mean the cached picture can be used again.
struct BackgroundKey {
    std::uint64_t sprite = 0;
    Color color;
    friend bool operator==(const BackgroundKey&, const BackgroundKey&) = default;
};

// The backdrop as last drawn, in a texture of the canvas's size, with what it was drawn from.
struct BackgroundCache {
    GLuint framebuffer = 0, texture = 0;
    int width = 0, height = 0;
    std::vector<BackgroundKey> key;
    PixelRect size;

    // Compares the size of the canvas but not its position: when the bars shift the canvas, the
    // stored picture still fits and is just copied to another place.
    bool matches(const std::vector<BackgroundKey>& k, const PixelRect& viewport) const {
        return framebuffer != 0 && key == k && size.width == viewport.width && size.height == viewport.height;
    }
    // A target of this size; false (and drawn directly instead) when the driver has none to give.
    bool prepare(int w, int h) {
        if (framebuffer != 0 && w == width && h == height) return true;
        release();
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, gl::k_target_format, gl::k_target_type, nullptr);
        // The default minifying filter expects mipmaps, and this texture has none, so sampling it
        // would not work without this line. Nearest also keeps the copy exact, one texel for each
        // pixel.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (!complete) {
            release();
            return false;
        }
        width = w;
        height = h;
        // The new texture has undefined contents, so the key of the old one must not match it.
        key.clear();
        return true;
    }
    // Leaves the zeros that prepare() and matches() test for, so a second call does nothing and
    // the next prepare() starts afresh.
    void release() {
        if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
        if (texture) glDeleteTextures(1, &texture);
        framebuffer = texture = 0;
        width = height = 0;
    }
};

// The canvas drawn with several samples a pixel, so the edges of shapes blend into what lies behind them;
// resolved into the window at the end of each picture.
struct MultisampleTarget {
    GLuint framebuffer = 0, color = 0, depth = 0;
    int samples = 0, width = 0, height = 0;

    // A target of this size; false when the driver cannot give one with that many samples.
    bool prepare(int wanted_samples, int w, int h) {
        if (framebuffer != 0 && w == width && h == height && wanted_samples == samples) return true;
        release();
        // Drops errors left by earlier calls, so that the check below speaks of this allocation
        // alone.
        while (glGetError() != GL_NO_ERROR) {
        }
        glGenRenderbuffers(1, &color);
        glBindRenderbuffer(GL_RENDERBUFFER, color);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, wanted_samples, GL_RGBA8, w, h);
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        // Uses the same sample count and size as the colour buffer; attachments with differing
        // sample counts make the framebuffer incomplete.
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, wanted_samples, GL_DEPTH_COMPONENT24, w, h);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // Storage that could not be allocated shows up as a GL error, so completeness alone is not
        // enough to go by.
        if (!complete || glGetError() != GL_NO_ERROR) {
            release();
            return false;
        }
        samples = wanted_samples;
        width = w;
        height = h;
        return true;
    }
    // Averages each pixel's samples into `into` of the window's framebuffer, which stays bound.
    void resolve(const PixelRect& into) const {
        // A resolving blit cannot scale, so the target rectangle takes this buffer's own width and
        // height and uses `into` for its corner alone. Blits are clipped by the scissor, which
        // draw() turns off before calling this.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, width, height, into.x, into.y, into.x + width, into.y + height, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    void release() {
        if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
        if (color) glDeleteRenderbuffers(1, &color);
        if (depth) glDeleteRenderbuffers(1, &depth);
        framebuffer = color = depth = 0;
        samples = width = height = 0;
    }
};

// The name of the GL's renderer when it rasterises on the CPU (every pixel, and every sample of it, is the
// CPU's work there); empty for a graphics card.
std::string software_rasterizer_in_use() {
    const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // glGetString may return null; the empty view then matches none of the names and the result
    // reads as a graphics card.
    const std::string_view renderer = name ? name : "";
    for (const std::string_view software : {"llvmpipe", "softpipe", "SwiftShader", "Software Rasterizer"})
        if (renderer.find(software) != std::string_view::npos) return std::string(software);
    return {};
}

}  // namespace

struct Renderer::Impl {
    gl::Program lit, textured, particle, ui;
    gl::MeshLibrary meshes;
    gl::TextCache texts;
    // Texts fitted to their boxes: the key first asked for, and the one drawn instead.
    std::map<gl::TextKey, gl::TextKey> fitted;
    const gl::Texture* fit_text(const Text& text, gl::TextKey key, glm::vec2 box_pixels);
    gl::Texture white;
    gl::Texture glow;  // a soft disc: what a world sprite without a picture shows (halos behind the ball, gems)
    GLuint particle_vao = 0, particle_corners = 0, particle_instances = 0;
    // Counted in instances, not bytes; it is the room allocated in particle_instances.
    std::size_t particle_capacity = 0;
    std::vector<ParticleInstance> particle_data;
    BackgroundCache background_cache;
    MultisampleTarget multisample;
    int samples = 0;  // per pixel of the canvas; below 2 the canvas is drawn straight into the window
    std::string software;  // the software rasterizer the GL is, if it is one
    GLuint canvas_framebuffer = 0;  // what this picture's canvas is drawn into: 0 is the window

    // Holds the sprite weakly, so the cache does not keep it alive. `empty` remembers a sprite
    // without pixels, which would otherwise be tried again each time it is drawn.
    struct SpriteTexture {
        std::weak_ptr<Sprite> sprite;
        gl::Texture texture;
        bool empty = false;
    };
    std::unordered_map<std::uint64_t, SpriteTexture> sprite_textures;
    // Counts pictures drawn to the end. Zero marks the first one, which draw() leaves unsmoothed,
    // and the count also paces forget_dead_sprites().
    std::uint64_t frame = 0;

    // Gathered each frame.
    std::vector<SpriteRenderer*> backgrounds;
    std::vector<MeshItem> opaque, transparent;
    std::vector<SpriteItem> sprites;
    std::vector<TextLabel3D*> labels;
    std::vector<ParticleEffect*> effects;
    std::vector<DrawnText> drawn_texts;  // kept across frames, so its room is allocated once

    // Frame constants.
    PixelRect viewport;
    glm::vec2 screen{540.0f, 960.0f};
    float device_scale = 1.0f;  // drawable pixels per screen pixel
    glm::mat4 view_proj{1.0f};
    glm::vec3 camera_pos{0.0f};
    glm::vec3 camera_right{1.0f, 0.0f, 0.0f}, camera_up{0.0f, 1.0f, 0.0f}, camera_forward{0.0f, 0.0f, 1.0f};
    // Points at the renderer's m_stats; draw() sets it before the passes start counting through
    // it.
    RenderStats* stats = nullptr;

    ~Impl() {
        background_cache.release();
        multisample.release();
        if (particle_instances) glDeleteBuffers(1, &particle_instances);
        if (particle_corners) glDeleteBuffers(1, &particle_corners);
        if (particle_vao) glDeleteVertexArrays(1, &particle_vao);
    }

    // Uploads the picture on first use and returns null when there is nothing to show, so each
    // caller picks its own substitute. Once uploaded, the texture is kept for that serial. The
    // pointer stays good while other sprites are added, since an unordered_map does not move its
    // elements; entries are erased at the end of a frame.
    const gl::Texture* texture_of(const std::shared_ptr<Sprite>& sprite) {
        if (!sprite) return nullptr;
        auto& slot = sprite_textures[sprite->serial()];
        if (!slot.texture.valid() && !slot.empty) {
            slot.sprite = sprite;
            const Picture& picture = sprite->picture();
            if (picture.empty()) slot.empty = true;  // the sprite logged why; its colour is drawn instead
            else slot.texture.upload(picture, true);
        }
        return slot.texture.valid() ? &slot.texture : nullptr;
    }

    void forget_dead_sprites() {
        // Frames 1 to 239 return here and frame 240 sweeps the map, about every four seconds at 60
        // frames a second.
        if (++frame % 240 != 0) return;
        std::erase_if(sprite_textures, [](const auto& kv) { return kv.second.sprite.expired(); });
    }

    void gather(World& world);
    void sort_by_depth();
    // The first background covers the whole canvas with opaque colour: nothing needs clearing under it.
    bool opaque_background() const { return !backgrounds.empty() && backgrounds.front()->color.w >= 1.0f; }
    void draw_backgrounds();
    void draw_background_quads();
    void draw_cached_background();
    void draw_meshes(const std::vector<MeshItem>& items, bool blended);
    void draw_world_sprites();
    void draw_labels();
    void draw_particles();
    void draw_ui(World& world);

    void ui_quad(const Rect& screen_rect, const Color& color, int mode, const gl::Texture* texture,
                 const glm::vec4& uv = {0.0f, 0.0f, 1.0f, 1.0f}, float radius = 0.0f);
};

Renderer::Renderer() : m_impl(std::make_unique<Impl>()) {}
Renderer::~Renderer() = default;

bool Renderer::create(std::string* error, int samples, bool on_software) {
    Impl& r = *m_impl;
    std::string why;
    // The chain stops at the first program that fails, so `why` holds the log of that one.
    if (!r.lit.build(gl::shaders::k_lit_vertex, gl::shaders::k_lit_fragment, &why) ||
        !r.textured.build(gl::shaders::k_textured_vertex, gl::shaders::k_textured_fragment, &why) ||
        !r.particle.build(gl::shaders::k_particle_vertex, gl::shaders::k_particle_fragment, &why) ||
        !r.ui.build(gl::shaders::k_ui_vertex, gl::shaders::k_ui_fragment, &why)) {
        if (error) *error = why;
        return false;
    }
    r.meshes.create();
    r.texts.open();
    const std::uint8_t white_pixel[4] = {255, 255, 255, 255};
    r.white.upload(1, 1, white_pixel, false);
    constexpr int k_glow = 64;
    // Starts as opaque white throughout; the loop rewrites the alpha byte alone, so the disc fades
    // without its colour darkening.
    std::vector<std::uint8_t> glow(k_glow * k_glow * 4, 255);
    for (int y = 0; y < k_glow; ++y)
        for (int x = 0; x < k_glow; ++x) {
            // Maps pixel centres to -1 .. 1: column 0 gives 0.5 / 64 * 2 - 1 = -0.984. The
            // distance is capped at 1, so the corners beyond the circle get alpha 0. Halfway out,
            // at d = 0.5, the alpha is 0.5 and is stored as 128.
            float dx = (static_cast<float>(x) + 0.5f) / k_glow * 2.0f - 1.0f;
            float dy = (static_cast<float>(y) + 0.5f) / k_glow * 2.0f - 1.0f;
            float d = std::min(1.0f, std::sqrt(dx * dx + dy * dy));
            float a = (1.0f - d) * (1.0f - d) * (3.0f - 2.0f * (1.0f - d));  // smooth fall to the rim
            glow[static_cast<std::size_t>((y * k_glow + x) * 4 + 3)] = static_cast<std::uint8_t>(std::lround(a * 255.0f));
        }
    r.glow.upload(k_glow, k_glow, glow.data(), true);

    const float corners[] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f};
    glGenVertexArrays(1, &r.particle_vao);
    glGenBuffers(1, &r.particle_corners);
    glGenBuffers(1, &r.particle_instances);
    glBindVertexArray(r.particle_vao);
    glBindBuffer(GL_ARRAY_BUFFER, r.particle_corners);
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    // An attribute pointer remembers the buffer bound when it is set, so the corners must be
    // described before this binding and the instances after it. The buffer has no storage yet;
    // draw_particles() allocates it under the same name, which keeps the vertex array valid.
    glBindBuffer(GL_ARRAY_BUFFER, r.particle_instances);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance), nullptr);
    // Advances once per instance instead of once per vertex, so the six corners of a particle
    // share one centre and size; the colour below does the same.
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance),
                          reinterpret_cast<void*>(offsetof(ParticleInstance, color)));
    glVertexAttribDivisor(2, 1);
    glBindVertexArray(0);

    GLenum gl_error = glGetError();
    if (gl_error != GL_NO_ERROR) {
        if (error) *error = "OpenGL error " + std::to_string(gl_error) + " while preparing the renderer";
        return false;
    }
    r.software = software_rasterizer_in_use();
    // Passing on_software keeps the wanted samples even on a CPU rasterizer. Otherwise the count
    // drops to 0, the block below is skipped and r.samples stays 0.
    if (samples > 0 && !r.software.empty() && !on_software) {
        log::info("Renderer: no multisampling on the software rasterizer " + r.software +
                  " (each sample costs the CPU a pass): edges are drawn unsmoothed; TUMBLEROO_SAMPLES=" +
                  std::to_string(samples) + " asks for them smoothed");
        samples = 0;
    }
    if (samples > 0) {
        GLint offered = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &offered);
        // Capped by what the driver offers: 8 asked and 4 offered gives 4. A result of 1 smooths
        // nothing and becomes 0, so draw() needs a single test.
        r.samples = std::min(samples, static_cast<int>(offered));
        if (r.samples < 2) {
            r.samples = 0;
            log::info("Renderer: no multisampling (" + std::to_string(samples) + " samples a pixel asked for, " +
                      std::to_string(offered) + " offered): edges are drawn unsmoothed");
        }
    }
    return true;
}

int Renderer::samples() const { return m_impl->samples; }

const std::string& Renderer::software_rasterizer() const { return m_impl->software; }

// Sorts the drawable components of the world into the per-frame lists. Each component lands in at
// most one of them, and the lists are emptied first because their pointers belong to the previous
// picture.
void Renderer::Impl::gather(World& world) {
    backgrounds.clear();
    opaque.clear();
    transparent.clear();
    sprites.clear();
    labels.clear();
    effects.clear();
    world.for_each_component([&](Component& c) {
        if (auto* m = dynamic_cast<MeshRenderer*>(&c)) {
            if (!m->is_drawn()) return;
            glm::mat4 model = m->object()->world_matrix();
            // Multiplied on the right, so it acts in the mesh's own space: the cylinder of height
            // 1 becomes 0.1 thick before the object's scale and rotation apply.
            if (m->shape == MeshShape::Disc) model = glm::scale(model, glm::vec3(1.0f, 0.1f, 1.0f));
            // An alpha from 0.999 up counts as opaque, so a colour that is a rounding error short
            // of 1 still writes depth and is drawn without blending.
            MeshItem item{m, model, 0.0f};
            (m->color().w < 0.999f ? transparent : opaque).push_back(item);
        } else if (auto* s = dynamic_cast<SpriteRenderer*>(&c)) {
            if (!s->is_drawn()) return;
            if (s->background) backgrounds.push_back(s);
            else sprites.push_back({s, 0.0f});
        } else if (auto* l = dynamic_cast<TextLabel3D*>(&c)) {
            if (l->is_drawn()) labels.push_back(l);
        } else if (auto* p = dynamic_cast<ParticleEffect*>(&c)) {
            if (p->is_playing() && p->is_active_and_enabled()) effects.push_back(p);
        }
    });
    // The sort is stable, so layers with equal sort_order keep the order in which the world
    // visited them. The first after sorting decides whether the canvas needs a clear.
    std::stable_sort(backgrounds.begin(), backgrounds.end(),
                     [](auto* a, auto* b) { return a->sort_order < b->sort_order; });
}

// Depth is the distance along the view direction, not the straight-line one: with the camera at
// the origin looking along +z, an object at (3, 0, 4) has depth 4, not 5. It uses camera_pos and
// camera_forward, so draw() must set those first.
void Renderer::Impl::sort_by_depth() {
    for (MeshItem& item : opaque) item.depth = glm::dot(glm::vec3(item.model[3]) - camera_pos, camera_forward);
    for (MeshItem& item : transparent) item.depth = glm::dot(glm::vec3(item.model[3]) - camera_pos, camera_forward);
    for (SpriteItem& item : sprites)
        item.depth = glm::dot(item.renderer->object()->world_position() - camera_pos, camera_forward);
    // Opaque shapes near to far, so the depth test spares the shading of what they hide (software GL is
    // bound by fragment work); see-through ones far to near, so they blend over what lies behind.
    std::sort(opaque.begin(), opaque.end(), [](auto& a, auto& b) { return a.depth < b.depth; });
    std::sort(transparent.begin(), transparent.end(), [](auto& a, auto& b) { return a.depth > b.depth; });
    // For sprites sort_order comes before depth: a higher order is drawn later even when it lies
    // farther away. Far to near applies within one order.
    std::stable_sort(sprites.begin(), sprites.end(), [](auto& a, auto& b) {
        return a.renderer->sort_order != b.renderer->sort_order ? a.renderer->sort_order < b.renderer->sort_order
                                                                : a.depth > b.depth;
    });
}

// The order of steps matters: clear, bind the canvas, gather, take the camera, sort, then draw
// from back to front. Without a main camera just the backdrop and the UI are drawn.
void Renderer::draw(World& world, const PixelRect& viewport, int drawable_width, int drawable_height) {
    Impl& r = *m_impl;
    m_stats = {};
    r.stats = &m_stats;
    r.viewport = viewport;
    // At least 1 in both directions, because the scale below and the backdrop's aspect ratio
    // divide by these.
    r.screen = glm::vec2(static_cast<float>(std::max(world.screen.width, 1)), static_cast<float>(std::max(world.screen.height, 1)));
    // Taken from the width: a canvas 1080 pixels wide for a screen 540 wide gives 2.
    r.device_scale = static_cast<float>(viewport.width) / r.screen.x;

    // Software GL is bound by the pixels it touches: every full-screen pass counts. The bars and the depth
    // buffer take one clear; the canvas's colour is cleared only when no opaque background covers it.
    const bool bars = viewport.x > 0 || viewport.y > 0 || viewport.width < drawable_width ||
                      viewport.height < drawable_height;
    // The first picture goes straight into the window: the resolve's first use makes software GL (llvmpipe)
    // compile for some 50 ms, which the window's first frame would wait for. The pictures after it are smoothed.
    const bool smoothed = r.samples >= 2 && viewport.width > 0 && viewport.height > 0 && r.frame > 0;
    const bool multisampled = smoothed && r.multisample.prepare(r.samples, viewport.width, viewport.height);
    if (smoothed && !multisampled) {
        log::info("Renderer: no multisampled canvas of " + std::to_string(viewport.width) + " x " +
                  std::to_string(viewport.height) + " with " + std::to_string(r.samples) +
                  " samples: edges are drawn unsmoothed");
        // Later pictures then go straight into the window, without trying the allocation or
        // logging again.
        r.samples = 0;
    }
    // The scissor also limits glClear, and the bars lie outside the canvas.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, drawable_width, drawable_height);
    glClearColor(k_bar_color.x, k_bar_color.y, k_bar_color.z, 1.0f);
    glClear((bars ? GL_COLOR_BUFFER_BIT : 0) | (multisampled ? 0 : GL_DEPTH_BUFFER_BIT));
    r.canvas_framebuffer = multisampled ? r.multisample.framebuffer : 0;
    // A canvas without area, as when the window is tiny, ends here with the window cleared.
    // Nothing is gathered and the frame count does not advance.
    if (viewport.width <= 0 || viewport.height <= 0) return;
    if (multisampled) {
        // The canvas is the whole target; the window gets it at the end.
        r.viewport = {0, 0, viewport.width, viewport.height};
        glBindFramebuffer(GL_FRAMEBUFFER, r.multisample.framebuffer);
        glViewport(0, 0, viewport.width, viewport.height);
        glClear(GL_DEPTH_BUFFER_BIT);
    }
    glViewport(r.viewport.x, r.viewport.y, r.viewport.width, r.viewport.height);
    // glClear ignores the viewport, so the scissor is what keeps the canvas's clear colour off the
    // bars. It also confines the draws that follow to the canvas.
    glEnable(GL_SCISSOR_TEST);
    glScissor(r.viewport.x, r.viewport.y, r.viewport.width, r.viewport.height);

    Camera* camera = Camera::main();
    r.gather(world);
    if (!r.opaque_background()) {
        Color clear = camera ? camera->clear_color : Color(0.12f, 0.1f, 0.2f, 1.0f);
        glClearColor(clear.x, clear.y, clear.z, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    if (camera) {
        r.view_proj = camera->view_projection();
        r.camera_pos = camera->object()->world_position();
        glm::quat q = camera->object()->world_rotation();
        r.camera_right = q * glm::vec3(1.0f, 0.0f, 0.0f);
        r.camera_up = q * glm::vec3(0.0f, 1.0f, 0.0f);
        r.camera_forward = camera->forward();
    }
    r.sort_by_depth();

    glEnable(GL_BLEND);
    // Alpha is blended by its own rule so the target stays opaque. Half-transparent over opaque
    // gives 0.5 + 1 * 0.5 = 1; with the colour's factors it would be 0.5 * 0.5 + 1 * 0.5 = 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Runs before the depth test is enabled, and without the test no depth is written, so the
    // backdrop cannot hide the world.
    r.draw_backgrounds();
    if (camera) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        // The camera's view mirrors z: the world's counter-clockwise faces reach the screen clockwise.
        glFrontFace(GL_CW);
        glDisable(GL_BLEND);
        r.draw_meshes(r.opaque, false);
        glEnable(GL_BLEND);
        // See-through things are still tested against the opaque depth but write none, so they do
        // not cut holes into each other where they overlap.
        glDepthMask(GL_FALSE);
        r.draw_meshes(r.transparent, true);
        r.draw_world_sprites();
        r.draw_labels();
        r.draw_particles();
        // glClear obeys the depth mask too: left off, the next picture's depth clear would have no
        // effect.
        glDepthMask(GL_TRUE);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
    }
    r.draw_ui(world);
    glDisable(GL_SCISSOR_TEST);
    // Uses the viewport passed in, which is the canvas's place in the window; r.viewport was moved
    // to the origin for the multisampled target.
    if (multisampled) r.multisample.resolve(viewport);
    glBindVertexArray(0);
    r.texts.end_frame();
    r.forget_dead_sprites();
}

void Renderer::Impl::draw_backgrounds() {
    if (backgrounds.empty()) return;
    if (!opaque_background()) {
        draw_background_quads();  // it shows the clear colour through: nothing to keep
        return;
    }
    // The backdrop changes only with the colour scheme, yet sampling it over every pixel was the largest
    // share of a frame under software GL. It is drawn once into a texture of the canvas's size and copied
    // from there (a copy of the same size needs no filtering) until a picture, colour or the size changes.
    std::vector<BackgroundKey> key;
    // One entry per layer in drawing order, so adding, removing or reordering layers repaints the
    // cache as well.
    for (SpriteRenderer* s : backgrounds) key.push_back({s->sprite ? s->sprite->serial() : 0, s->color});
    if (!background_cache.matches(key, viewport)) {
        if (background_cache.prepare(viewport.width, viewport.height)) {
            glBindFramebuffer(GL_FRAMEBUFFER, background_cache.framebuffer);
            // In the cache texture the canvas starts at (0, 0). The scissor still describes its
            // place in the canvas framebuffer and could crop the picture, so it is off until that
            // framebuffer is bound again.
            glViewport(0, 0, viewport.width, viewport.height);
            glDisable(GL_SCISSOR_TEST);
            glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            draw_background_quads();
            glBindFramebuffer(GL_FRAMEBUFFER, canvas_framebuffer);
            glViewport(viewport.x, viewport.y, viewport.width, viewport.height);
            glEnable(GL_SCISSOR_TEST);
            // Stored after painting, so the key describes what the texture really holds.
            background_cache.key = std::move(key);
            background_cache.size = viewport;
        } else {
            draw_background_quads();
            return;
        }
    }
    if (canvas_framebuffer != 0) {
        draw_cached_background();  // a blit cannot write into a multisampled target
        return;
    }
    // Binds the read side alone; the draw side stays on the window, which is the canvas in this
    // branch.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, background_cache.framebuffer);
    glDisable(GL_SCISSOR_TEST);  // a scissored blit cannot be a plain copy
    glBlitFramebuffer(0, 0, viewport.width, viewport.height, viewport.x, viewport.y, viewport.x + viewport.width,
                      viewport.y + viewport.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glEnable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    ++stats->draw_calls;
}

void Renderer::Impl::draw_cached_background() {
    // Texel for pixel, unblended: as plain a copy as a draw can be.
    textured.use();
    textured.set("u_texture", 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, background_cache.texture);
    // The rectangle gives v at the quad's bottom, then at its top. A texture that was rendered
    // into has its bottom row at v = 0, so v runs upwards here, while uploaded pictures are passed
    // with the two swapped.
    textured.set("u_uv_rect", glm::vec4(0.0f, 0.0f, 1.0f, 1.0f));
    // The quad spans -0.5 .. 0.5, so a scale of 2 fills clip space and with it the whole viewport.
    textured.set("u_mvp", glm::scale(glm::mat4(1.0f), glm::vec3(2.0f, 2.0f, 1.0f)));
    textured.set("u_color", k_white);
    glDisable(GL_BLEND);
    meshes.draw(gl::Shape::Quad);
    glEnable(GL_BLEND);
    ++stats->draw_calls;
}

// Paints all layers across the current viewport, whether that is the cache texture or the canvas;
// the caller binds the target first.
void Renderer::Impl::draw_background_quads() {
    textured.use();
    textured.set("u_texture", 0);
    for (SpriteRenderer* s : backgrounds) {
        // The first one lies on nothing (backdrop pictures are opaque): drawn without blending it writes
        // each pixel once and reads none.
        const bool first = s == backgrounds.front() && opaque_background();
        if (first) glDisable(GL_BLEND);
        const gl::Texture* tex = texture_of(s->sprite);
        (tex ? *tex : white).bind();
        // Cover the screen, cropping the picture's longer side so it keeps its shape.
        glm::vec4 uv(0.0f, 0.0f, 1.0f, 1.0f);
        if (tex) {
            float screen_aspect = screen.x / screen.y;
            float picture_aspect = static_cast<float>(tex->width()) / static_cast<float>(tex->height());
            if (picture_aspect > screen_aspect) {
                // The picture is wider than the screen, so a centred part of its width is shown: a
                // square picture on a 540 x 960 screen gives w = 0.5625, so u runs from about 0.22
                // to 0.78. The other branch does the same with the height.
                float w = screen_aspect / picture_aspect;
                uv.x = 0.5f - w * 0.5f;
                uv.z = 0.5f + w * 0.5f;
            } else {
                float h = picture_aspect / screen_aspect;
                uv.y = 0.5f - h * 0.5f;
                uv.w = 0.5f + h * 0.5f;
            }
        }
        // The quad's top (y = +0.5) takes the picture's top row (v = 0).
        textured.set("u_uv_rect", glm::vec4(uv.x, uv.w, uv.z, uv.y));
        textured.set("u_mvp", glm::scale(glm::mat4(1.0f), glm::vec3(2.0f, 2.0f, 1.0f)));
        textured.set("u_color", s->color);
        meshes.draw(gl::Shape::Quad);
        ++stats->draw_calls;
        if (first) glEnable(GL_BLEND);
    }
}

// Draws the items in the order given, so the lists must be sorted already. The light and camera
// uniforms are set once for all of them, the material ones for each item.
void Renderer::Impl::draw_meshes(const std::vector<MeshItem>& items, bool blended) {
    if (items.empty()) return;
    lit.use();
    Light* light = Light::main();
    // The vector points from the surface to the light, hence the minus. With no light in the world
    // a fixed one from above is used, along with a white light colour and a grey ambient.
    glm::vec3 to_light = light ? -light->direction() : glm::normalize(glm::vec3(-0.3f, 1.0f, -0.5f));
    Color light_color = light ? light->color * light->intensity : k_white;
    Color ambient = light ? light->ambient : Color(0.45f, 0.45f, 0.5f, 1.0f);
    lit.set("u_view_proj", view_proj);
    lit.set("u_light_dir", glm::normalize(to_light));
    lit.set("u_light_color", glm::vec3(light_color) * 0.75f);
    lit.set("u_sky", glm::vec3(ambient) * 1.15f);
    lit.set("u_ground", glm::vec3(ambient) * 0.65f);
    lit.set("u_camera_pos", camera_pos);
    lit.set("u_texture", 0);
    for (const MeshItem& item : items) {
        MeshRenderer& m = *item.renderer;
        const Material* mat = m.material.get();
        const gl::Texture* tex = mat ? texture_of(mat->texture) : nullptr;
        if (tex) tex->bind();
        // Closed opaque shapes skip their back faces, which the near side hides anyway. Blended
        // shapes keep both sides, since the far side shows through.
        if (is_closed(m.shape) && !blended) {
            glEnable(GL_CULL_FACE);
            glCullFace(GL_BACK);
        } else {
            glDisable(GL_CULL_FACE);
        }
        lit.set("u_model", item.model);
        // The inverse transpose keeps normals perpendicular when the scale is uneven. Squashing y
        // to 0.1 turns a slanted normal (1, 1, 0) into the direction (1, 10, 0); the plain model
        // matrix would tip it to (1, 0.1, 0).
        lit.set("u_normal_matrix", glm::mat3(glm::transpose(glm::inverse(item.model))));
        lit.set("u_color", m.color());
        lit.set("u_use_texture", tex ? 1 : 0);
        lit.set("u_unlit", mat && mat->unlit ? 1 : 0);
        glm::vec3 emission = mat ? mat->emission : glm::vec3(0.0f);
        // _Glow adds the object's own colour times the factor on top of the material's emission,
        // so a tinted object glows in its tint.
        if (mat) emission += glm::vec3(m.color()) * mat->get_float("_Glow", 0.0f);
        lit.set("u_emission", emission);
        lit.set("u_rim", mat ? mat->get_float("_Rim", 0.45f) : 0.45f);
        lit.set("u_specular", mat ? mat->get_float("_Specular", 0.35f) : 0.35f);
        meshes.draw(shape_of(m.shape));
        ++stats->draw_calls;
        ++stats->meshes;
    }
    // The sprite, label and particle passes that follow draw flat quads and do not set culling
    // themselves.
    glDisable(GL_CULL_FACE);
}

void Renderer::Impl::draw_world_sprites() {
    if (sprites.empty()) return;
    textured.use();
    textured.set("u_texture", 0);
    textured.set("u_uv_rect", glm::vec4(0.0f, 1.0f, 1.0f, 0.0f));
    for (const SpriteItem& item : sprites) {
        SpriteRenderer& s = *item.renderer;
        const gl::Texture* tex = texture_of(s.sprite);
        (tex ? *tex : glow).bind();
        glm::vec2 size = s.world_size();
        // The sprite's size is applied before the object's matrix, so the object's rotation and
        // scale act on a quad that already has the picture's proportions.
        glm::mat4 model = glm::scale(s.object()->world_matrix(), glm::vec3(size, 1.0f));
        textured.set("u_mvp", view_proj * model);
        textured.set("u_color", s.color);
        meshes.draw(gl::Shape::Quad);
        ++stats->draw_calls;
    }
}

// Each text is rasterised at one fixed pixel size and the quad is scaled to the label's size in
// the world, so moving the camera does not create new textures.
void Renderer::Impl::draw_labels() {
    if (labels.empty() || !texts.available()) return;
    textured.use();
    textured.set("u_texture", 0);
    textured.set("u_uv_rect", glm::vec4(0.0f, 1.0f, 1.0f, 0.0f));
    int pixel_size = std::max(1, static_cast<int>(std::lround(k_label_line_pixels / texts.line_ratio())));
    for (TextLabel3D* l : labels) {
        gl::TextKey key{l->text(), pixel_size, l->bold, 0, l->align};
        const gl::Texture* tex = texts.get(key);
        if (!tex) continue;
        float line_px = static_cast<float>(pixel_size) * texts.line_ratio();
        // character_size is the height of one line in the world. A texture two lines high
        // therefore gives a quad twice as tall, and the width follows from the texture's aspect.
        float h = l->character_size * static_cast<float>(tex->height()) / line_px;
        float w = h * static_cast<float>(tex->width()) / static_cast<float>(tex->height());
        // The quad is centred on its origin. Moving it by half its width to the right puts the
        // left edge of a left-aligned text on the object's position, and the other way round for
        // right.
        float shift = l->align == TextAlign::Left ? 0.5f : l->align == TextAlign::Right ? -0.5f : 0.0f;
        glm::mat4 model;
        if (l->face_camera) {
            glm::vec3 scale = l->object()->world_scale();
            // The size is built into the axes themselves: the quad's x runs along the camera's
            // right and its y along the camera's up. The object's rotation is ignored in this
            // branch, but its scale counts.
            glm::vec3 right = camera_right * (w * scale.x), up = camera_up * (h * scale.y);
            glm::vec3 centre = l->object()->world_position() + right * shift;
            model = glm::mat4(glm::vec4(right, 0.0f), glm::vec4(up, 0.0f), glm::vec4(-camera_forward, 0.0f),
                              glm::vec4(centre, 1.0f));
        } else {
            // Translates first and scales second, so the shift is measured in the object's units
            // and is not multiplied by w again.
            model = glm::scale(glm::translate(l->object()->world_matrix(), glm::vec3(shift * w, 0.0f, 0.0f)),
                               glm::vec3(w, h, 1.0f));
        }
        tex->bind();
        // A soft shadow just behind keeps light text readable on light tiles.
        glm::vec3 offset = (camera_right * 0.03f - camera_up * 0.03f) * l->character_size;
        // The offset stands left of the model, so it is a step in world space along the camera's
        // axes: right and down by 0.03 of the character size. The shadow is drawn first and the
        // text then covers it.
        textured.set("u_mvp", view_proj * glm::translate(glm::mat4(1.0f), offset) * model);
        textured.set("u_color", Color(0.0f, 0.0f, 0.0f, 0.35f * l->color.w));
        meshes.draw(gl::Shape::Quad);
        textured.set("u_mvp", view_proj * model);
        textured.set("u_color", l->color);
        meshes.draw(gl::Shape::Quad);
        stats->draw_calls += 2;
        ++stats->texts;
    }
}

// Keeps no particle state between frames: birth, direction, position and colour are worked out
// again from the effect's elapsed time and seed. The living particles of all effects go into one
// buffer and one instanced draw.
void Renderer::Impl::draw_particles() {
    particle_data.clear();
    for (ParticleEffect* e : effects) {
        // Both are divisors further down, so they are kept above zero.
        const float duration = std::max(e->duration, 1e-3f);
        const float life = std::max(e->lifetime, 1e-3f);
        const int count = std::max(e->burst_count, 0);
        const float elapsed = e->elapsed();
        const glm::vec3 origin = e->object()->world_position();
        const glm::quat rotation = e->object()->world_rotation();
        const float spread = glm::radians(std::clamp(e->spread_degrees, 0.0f, 180.0f));
        const float cos_spread = std::cos(spread);
        int first_cycle = 0, last_cycle = 0;
        if (e->loop) {
            // The oldest cycle that can still have living particles. With a duration of 2, a life
            // of 1 and 4.2 elapsed, cycles 1 and 2 are visited: the end of cycle 1 is still in the
            // air while cycle 2 has begun. Without loop, cycle 0 is the only one.
            first_cycle = std::max(0, static_cast<int>(std::floor((elapsed - life) / duration)));
            last_cycle = static_cast<int>(std::floor(elapsed / duration));
        }
        for (int cycle = first_cycle; cycle <= last_cycle; ++cycle) {
            for (int i = 0; i < count; ++i) {
                // Births are spread evenly over the cycle: 4 particles in 2 seconds appear at 0,
                // 0.5, 1 and 1.5. A count of 0 never gets here, so nothing is divided by zero.
                float birth = static_cast<float>(cycle) * duration + duration * static_cast<float>(i) / static_cast<float>(count);
                float age = elapsed - birth;
                if (age < 0.0f || age >= life) continue;
                // The same seed, index and cycle give the same starting state in each frame, which
                // is what makes a particle follow one path. The unit(state) calls below draw from
                // it in sequence, so adding or reordering one changes all values after it.
                std::uint32_t state = mix(e->seed() ^ mix(static_cast<std::uint32_t>(i) * 2654435761u + static_cast<std::uint32_t>(cycle)));
                // A direction inside the cone about the object's up.
                float cos_theta = 1.0f - unit(state) * (1.0f - cos_spread);
                float sin_theta = std::sqrt(std::max(0.0f, 1.0f - cos_theta * cos_theta));
                float phi = unit(state) * 2.0f * k_pi;
                glm::vec3 dir = rotation * glm::vec3(sin_theta * std::cos(phi), cos_theta, sin_theta * std::sin(phi));
                float speed = e->speed * (0.55f + 0.45f * unit(state));
                float t = age / life;
                // Position follows directly from the age: at speed 4, gravity 10 and age 0.5 the
                // particle is 2 along its direction and 1.25 lower. Gravity acts along the world's
                // y, whatever the object's rotation.
                glm::vec3 p = origin + dir * speed * age - glm::vec3(0.0f, 0.5f * e->gravity * age * age, 0.0f);
                // Starts between 0.7 and 1.3 times the effect's size and shrinks to 45 percent of
                // that by the end of its life.
                float size = e->size * (0.7f + 0.6f * unit(state)) * (1.0f - 0.55f * t);
                Color c = glm::mix(e->color, e->end_color, t);
                float sparkle = 0.85f + 0.3f * unit(state);
                particle_data.push_back({glm::vec4(p, size), glm::vec4(glm::vec3(c) * sparkle, c.w)});
            }
        }
    }
    if (particle_data.empty()) return;
    particle.use();
    particle.set("u_view_proj", view_proj);
    particle.set("u_right", camera_right);
    particle.set("u_up", camera_up);
    glBindBuffer(GL_ARRAY_BUFFER, particle_instances);
    // At least doubles when it must grow, so a slowly rising count does not reallocate in each
    // frame: from 1000, a need for 1001 allocates 2000. It does not shrink again.
    if (particle_data.size() > particle_capacity) {
        particle_capacity = std::max(particle_data.size(), particle_capacity * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particle_capacity * sizeof(ParticleInstance)), nullptr,
                     GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(particle_data.size() * sizeof(ParticleInstance)),
                    particle_data.data());
    glBindVertexArray(particle_vao);
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(particle_data.size()));
    ++stats->draw_calls;
    stats->particles += static_cast<int>(particle_data.size());
}

// Draws one rectangle given in screen units. The ui program must be in use with u_screen set;
// fill, shine, gradient and angle are not touched here and keep what the caller last set. A
// rectangle without area is skipped and not counted.
void Renderer::Impl::ui_quad(const Rect& rect, const Color& color, int mode, const gl::Texture* texture,
                             const glm::vec4& uv, float radius) {
    glm::vec2 size = rect.size();
    if (size.x <= 0.0f || size.y <= 0.0f) return;
    ui.set("u_rect", glm::vec4(rect.min, size));
    ui.set("u_color", color);
    ui.set("u_mode", mode);
    ui.set("u_uv_rect", uv);
    ui.set("u_size", size);
    ui.set("u_radius", radius);
    (texture ? *texture : white).bind();
    meshes.draw(gl::Shape::Quad);
    ++stats->draw_calls;
    ++stats->ui_quads;
}

// Finds the version of a text that fits its box: first by smaller pixel sizes down to the allowed
// minimum, then, for a single line, by cutting it with an ellipsis. The result is remembered under
// the key first asked for, so the search is not repeated in later frames.
const gl::Texture* Renderer::Impl::fit_text(const Text& text, gl::TextKey key, glm::vec2 box) {
    if (auto it = fitted.find(key); it != fitted.end()) return texts.get(it->second);
    // The search changes `key`, while the cache entry needs the one that was asked for.
    const gl::TextKey asked = key;
    auto fits = [&](const gl::Texture* t) {
        // Half a pixel of tolerance absorbs rounding of the box. A null texture counts as fitting,
        // which ends the search.
        return !t || (static_cast<float>(t->width()) <= box.x + 0.5f && static_cast<float>(t->height()) <= box.y + 0.5f);
    };
    const int smallest = std::max(1, static_cast<int>(static_cast<float>(key.pixel_size) * text.min_fit_scale));
    const gl::Texture* tex = texts.get(key);
    while (!fits(tex) && key.pixel_size > smallest) {
        // Shrinks by 8 percent, rounded down, so the size falls by at least 1 each time and the
        // loop ends. With 40 and a minimum of 24 the sizes are 36, 33, 30, 27 and 24.
        key.pixel_size = std::max(smallest, static_cast<int>(static_cast<float>(key.pixel_size) * 0.92f));
        tex = texts.get(key);
    }
    if (!fits(tex) && key.wrap_width == 0) {
        // One line: the longest start (whole characters) that fits with an ellipsis after it.
        const std::string& whole = asked.text;
        std::vector<std::size_t> cuts;  // byte offsets of character starts
        // In UTF-8 the bytes after the first of a character have the form 10xxxxxx, so the others
        // mark places where a cut splits nothing. Starting at 1 leaves out the empty start, which
        // lo = 0 stands for.
        for (std::size_t i = 1; i < whole.size(); ++i)
            if ((static_cast<unsigned char>(whole[i]) & 0xC0) != 0x80) cuts.push_back(i);
        // A binary search over the number of characters kept; it takes a longer start to be a
        // wider one.
        std::size_t lo = 0, hi = cuts.size();
        gl::TextKey best = key;
        // Used when not even one character fits beside the ellipsis.
        best.text = "\u2026";
        while (lo < hi) {
            // Rounds up so that lo = mid makes progress: with lo = 3 and hi = 4, rounding down
            // would try 3 again and never end.
            const std::size_t mid = (lo + hi + 1) / 2;
            gl::TextKey trial = key;
            trial.text = whole.substr(0, cuts[mid - 1]);
            while (!trial.text.empty() && trial.text.back() == ' ') trial.text.pop_back();
            trial.text += "\u2026";
            if (fits(texts.get(trial))) {
                best = trial;
                lo = mid;
            } else {
                hi = mid - 1;
            }
        }
        key = best;
        tex = texts.get(key);
    }
    // Bounds the memory for texts that keep changing, such as counters. Clearing comes before the
    // insert, so the newest entry survives; the others are searched again when next drawn.
    if (fitted.size() > 512) fitted.clear();
    fitted.emplace(asked, key);
    return tex;
}

namespace {

// The nearest pressed button at or above the element: it and everything on it shrink about its centre.
const Button* pressed_button_over(const SceneObject* object) {
    for (const SceneObject* o = object; o; o = o->parent())
        if (auto* b = o->get_component<Button>(); b && b->is_pressed() && b->press_shrinks) return b;
    return nullptr;
}

// Moves the corners towards `centre`, which need not be the centre of r, so a label on a pressed
// button shifts along with it. With the centre at 100 and s = 0.94, an edge at 50 goes to 53.
Rect scale_about(const Rect& r, glm::vec2 centre, float s) {
    return {centre + (r.min - centre) * s, centre + (r.max - centre) * s};
}

// These numbers are handed to the UI shader as u_fill_method, so the two must agree.
int fill_method_code(FillMethod m) {
    switch (m) {
        case FillMethod::None: return 0;
        case FillMethod::Horizontal: return 1;
        case FillMethod::Vertical: return 2;
        case FillMethod::Radial360: return 3;
    }
    return 0;
}

// The code depends on the method: a radial fill tells four starting sides apart, a straight one
// just its two ends. Top is 2 for a radial fill and 1 for a vertical one.
int fill_origin_code(FillMethod m, FillOrigin o) {
    if (m == FillMethod::Radial360) {
        switch (o) {
            case FillOrigin::Bottom: return 0;
            case FillOrigin::Right: return 1;
            case FillOrigin::Top: return 2;
            case FillOrigin::Left: return 3;
        }
    }
    return (o == FillOrigin::Right || o == FillOrigin::Top) ? 1 : 0;
}

}  // namespace

const std::vector<DrawnText>& Renderer::drawn_texts() const { return m_impl->drawn_texts; }

// Goes through the list in order, later items over earlier ones, and for each item draws the image
// first and the text on top. Uniforms live in the program, so a value set for one item lasts until
// it is set again; the code below resets those that the next quad would inherit.
void Renderer::Impl::draw_ui(World& world) {
    // Cleared before the early return, so a picture without UI reports no texts.
    drawn_texts.clear();
    std::vector<UiDrawItem> items = build_ui_draw_list(world);
    if (items.empty()) return;
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    ui.use();
    ui.set("u_texture", 0);
    ui.set("u_screen", screen);
    // The size of a drawable pixel in screen units: 0.5 at a device scale of 2.
    ui.set("u_px", 1.0f / device_scale);
    ui.set("u_pivot", glm::vec2(0.0f));
    ui.set("u_angle", 0.0f);
    bool clipping = false;
    for (const UiDrawItem& item : items) {
        // Canvas units to screen pixels.
        Rect box{item.fit.to_screen(item.box.min), item.fit.to_screen(item.box.max)};
        if (const Button* pressed = pressed_button_over(item.rect ? item.rect->object() : nullptr)) {
            if (auto* button_rect = pressed->object()->get_component<UiRect>()) {
                Rect b = button_rect->screen_rect();
                box = scale_about(box, b.center(), k_pressed_scale);
            }
        }
        if (item.clip) {
            Rect c{item.fit.to_screen(item.clip->min), item.fit.to_screen(item.clip->max)};
            // Rounds outwards, so a pixel that is partly inside the clip is still drawn: at scale
            // 2, 10.3 to 50.3 becomes 20 to 101. The result is then cut to the canvas, so a clip
            // that reaches past it cannot uncover the bars.
            int x0 = viewport.x + static_cast<int>(std::floor(c.min.x * device_scale));
            int y0 = viewport.y + static_cast<int>(std::floor(c.min.y * device_scale));
            int x1 = viewport.x + static_cast<int>(std::ceil(c.max.x * device_scale));
            int y1 = viewport.y + static_cast<int>(std::ceil(c.max.y * device_scale));
            x0 = std::max(x0, viewport.x);
            y0 = std::max(y0, viewport.y);
            x1 = std::min(x1, viewport.x + viewport.width);
            y1 = std::min(y1, viewport.y + viewport.height);
            // A negative size is an error to GL and would leave the previous scissor in force;
            // zero hides the item, as a clip outside the canvas should.
            glScissor(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
            clipping = true;
        } else if (clipping) {
            // The canvas's scissor comes back with the first unclipped item after a clipped one;
            // `clipping` saves the call for the rest.
            glScissor(viewport.x, viewport.y, viewport.width, viewport.height);
            clipping = false;
        }

        if (const Image* image = item.image) {
            Color color = image->color * item.image_tint;
            const gl::Texture* tex = texture_of(image->sprite);
            Rect drawn = box;
            if (tex && image->preserve_aspect) {
                float pa = static_cast<float>(tex->width()) / static_cast<float>(tex->height());
                glm::vec2 s = box.size();
                // The largest rectangle of the picture's shape inside the box, then centred: a 2:1
                // picture in a 100 x 100 box becomes 100 x 50.
                glm::vec2 fitted = s.x / s.y > pa ? glm::vec2(s.y * pa, s.y) : glm::vec2(s.x, s.x / pa);
                drawn = {box.center() - fitted * 0.5f, box.center() + fitted * 0.5f};
            }
            ui.set("u_fill_method", fill_method_code(image->fill_method));
            ui.set("u_fill_amount", image->fill_method == FillMethod::None ? 1.0f : image->fill_amount.value());
            ui.set("u_fill_origin", fill_origin_code(image->fill_method, image->fill_origin));
            ui.set("u_clockwise", image->fill_clockwise ? 1 : 0);
            const Material* look = image->material.get();
            ui.set("u_shine", look ? glm::vec2(look->get_float("_TimeController"), look->get_float("_Width"))
                                   : glm::vec2(0.0f));
            float radius = 0.0f;
            if (!tex) {
                // Plain boxes get soft rounded corners and a faint top light, unless they span the canvas
                // (dimmers and backdrops stay square to the screen's edges).
                glm::vec2 s = drawn.size();
                Rect canvas = item.fit.screen_rect();
                bool spans = s.x >= canvas.size().x * 0.98f || s.y >= canvas.size().y * 0.98f;
                // Radial fills and small square boxes are discs (rings, round badges and buttons).
                float side = std::min(s.x, s.y);
                // Nearly square means the sides differ by at most 2 percent, so 100 x 101 still
                // counts. The limit of 160 is in canvas units, hence the factor fit.scale.
                bool square = std::abs(s.x - s.y) <= 0.02f * side && side <= 160.0f * item.fit.scale;
                // Half the shorter side makes a square box a circle. Other boxes get 18 canvas
                // units, capped at half the shorter side so that a thin bar ends in round caps.
                if (!spans) radius = (square || image->fill_method == FillMethod::Radial360)
                                         ? side * 0.5f
                                         : std::min(side * 0.5f, 18.0f * item.fit.scale);
                ui.set("u_gradient", spans ? 0.0f : 0.06f);
            } else {
                ui.set("u_gradient", 0.0f);
            }
            if (item.angle != 0.0f) {
                // Turns about the centre of what is drawn, not of the box. Both uniforms are put
                // back after the quad, because unrotated items do not set them.
                ui.set("u_pivot", drawn.center());
                ui.set("u_angle", item.angle);
            }
            ui_quad(drawn, color, tex ? 1 : 0, tex, {0.0f, 0.0f, 1.0f, 1.0f}, radius);
            if (item.angle != 0.0f) {
                ui.set("u_pivot", glm::vec2(0.0f));
                ui.set("u_angle", 0.0f);
            }
        }

        if (const Text* text = item.text; text && texts.available()) {
            // The last image's fill, shine and gradient are still set in the program and would
            // otherwise show on the glyphs.
            ui.set("u_fill_method", 0);
            ui.set("u_shine", glm::vec2(0.0f));
            ui.set("u_gradient", 0.0f);
            // Line height in drawable pixels: canvas units times fit.scale times device_scale. The
            // last factor is the box's height against its unpressed height, so text shrinks with a
            // pressed button: 40 * 0.5 * 2 gives 40, and 37.6 while pressed. A box without height
            // uses 1 instead of dividing by zero.
            float line_device = text->font_size * item.fit.scale * device_scale * (box.size().y > 0.0f && item.box.size().y > 0.0f ? box.size().y / (item.box.size().y * item.fit.scale) : 1.0f);
            int pixel_size = std::max(1, static_cast<int>(std::lround(line_device / texts.line_ratio())));
            // A wrap of 0 means a single line, so a wrapped text in a very narrow box uses at
            // least 1.
            int wrap = text->wrap ? std::max(1, static_cast<int>(box.size().x * device_scale)) : 0;
            gl::TextKey key{text->text(), pixel_size, text->bold, wrap, text->align};
            const gl::Texture* tex =
                text->shrink_to_fit ? fit_text(*text, std::move(key), box.size() * device_scale) : texts.get(key);
            if (!tex) continue;
            // Textures are rasterised in drawable pixels, while the layout below is in screen
            // units.
            glm::vec2 size(static_cast<float>(tex->width()) / device_scale, static_cast<float>(tex->height()) / device_scale);
            glm::vec2 at;
            switch (text->align) {
                case TextAlign::Left: at.x = box.min.x; break;
                case TextAlign::Right: at.x = box.max.x - size.x; break;
                case TextAlign::Center: at.x = box.center().x - size.x * 0.5f; break;
            }
            switch (text->vertical_align) {
                // Screen y grows upwards, so the top of the box is max.y and the text hangs down
                // from it.
                case VerticalAlign::Top: at.y = box.max.y - size.y; break;
                case VerticalAlign::Bottom: at.y = box.min.y; break;
                case VerticalAlign::Middle: at.y = box.center().y - size.y * 0.5f; break;
            }
            // Whole device pixels keep glyphs sharp.
            at = glm::floor(at * device_scale + 0.5f) / device_scale;
            Rect r{at, at + size};
            // 5 percent of the font size, but at least one screen unit so that small text keeps a
            // shadow. It falls down by this much and to the right by half of it.
            float shadow = std::max(1.0f, text->font_size * item.fit.scale * 0.05f);
            Rect shadow_rect{r.min + glm::vec2(shadow * 0.5f, -shadow), r.max + glm::vec2(shadow * 0.5f, -shadow)};
            ui_quad(shadow_rect, Color(0.0f, 0.0f, 0.0f, 0.28f * text->color.w), 2, tex);
            ui_quad(r, text->color, 2, tex);
            // Records the rectangle of the text itself, in screen units and without the shadow.
            drawn_texts.push_back({text, r});
            ++stats->texts;
        }
    }
}

}  // namespace engine
