// Draws what the scenes hold: background picture, the 3D world from the main camera, particles, the UI canvas.
#pragma once

#include <memory>
#include <string>

#include "engine/desktop/viewport.h"

namespace engine {

class World;

struct RenderStats {
    int draw_calls = 0;
    int meshes = 0;
    int texts = 0;
    int particles = 0;
    int ui_quads = 0;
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
    bool create(std::string* error);
    // Draws one picture into `viewport` of a drawable of the given size (the bars around it are cleared).
    // Nothing is animated here: particles follow from their effect's clock and press feedback from the
    // buttons' state, so drawing the same state twice gives the same picture (screenshots rely on it).
    void draw(World& world, const PixelRect& viewport, int drawable_width, int drawable_height);
    const RenderStats& stats() const { return m_stats; }

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    RenderStats m_stats;
};

}  // namespace engine
