// Mesh renderer colour resolution.
#include "engine/render/mesh_renderer.h"

#include "engine/render/material.h"

namespace engine {

Color MeshRenderer::color() const {
    if (color_override) return *color_override;
    return material ? material->base_color : k_white;
}

}  // namespace engine
