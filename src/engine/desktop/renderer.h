// Draws what the scenes hold: background picture, the 3D world from the main camera, particles, the UI canvas.
#pragma once

#include <memory>
#include <string>

#include <vector>

#include "engine/desktop/viewport.h"
#include "engine/ui/rect.h"

namespace engine {

class World;

struct RenderStats {
    int draw_calls = 0;
    int meshes = 0;
    int texts = 0;
    int particles = 0;
    int ui_quads = 0;
};

class Text;

// Where a UI text was drawn, in screen points: the extent of its glyphs as rasterised at the size drawn
// (after shrinking to its box), which can differ from the box the layout gave it.
struct DrawnText {
    const Text* text = nullptr;
    Rect rect;
};

// The look it gives what carries no picture: a world sprite without a picture is a soft glowing disc (the
// halos of the ball and the gems); a UI box without a picture has rounded corners and a faint top light,
// and is a disc when it is a small square or fills radially (badges, round buttons, the revival ring);
// boxes that span the canvas stay square. Texts get a soft drop shadow.
class Renderer {
public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Builds programs, meshes and fonts; needs a current OpenGL 3.3 context. False with the reason.
    // `samples` > 0 asks for the canvas multisampled with up to that many samples a pixel; where fewer than 2
    // are had (the driver offers none, or 1 was asked for) one log line says so and it is drawn without. On a
    // software rasterizer (llvmpipe, SwiftShader) it is drawn without, with one log line, unless `on_software`.
    bool create(std::string* error, int samples = 0, bool on_software = false);
    // Samples a pixel of the canvas in use; 0 when it is drawn without multisampling.
    int samples() const;
    // "llvmpipe", "softpipe", "SwiftShader" or "Software Rasterizer" where the GL draws on the CPU; else empty.
    const std::string& software_rasterizer() const;
    // Draws one picture into `viewport` of a drawable of the given size (the bars around it are cleared).
    // Nothing is animated here: particles follow from their effect's clock and press feedback from the
    // buttons' state, so drawing the same state twice gives the same picture (screenshots rely on it).
    void draw(World& world, const PixelRect& viewport, int drawable_width, int drawable_height);
    const RenderStats& stats() const { return m_stats; }
    // Every UI text of the last picture, in drawing order.
    const std::vector<DrawnText>& drawn_texts() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    RenderStats m_stats;
};

}  // namespace engine
