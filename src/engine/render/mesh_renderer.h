// Draws one of the engine's built-in shapes with a material at its object's world transform.
#pragma once

#include <memory>
#include <optional>

#include "engine/core/component.h"
#include "engine/render/color.h"

namespace engine {

class Material;

// Every shape fits the unit cube centred on the object (-0.5 .. 0.5), so the object's scale is its size.
// Cylinder: axis along y. Disc: a cylinder one tenth as tall (a tile or platform top). Quad and Star lie in the
// x-y plane and are seen from either side. Diamond: a cut gem, point down.
enum class MeshShape { Cube, Sphere, Cylinder, Disc, Quad, Diamond, Star };

class MeshRenderer : public ComponentOf<MeshRenderer> {
public:
    MeshShape shape = MeshShape::Cube;
    std::shared_ptr<Material> material;  // shared with the other renderers of the same look; may be null
    std::optional<Color> color_override;  // replaces the material's base colour for this renderer only
    bool visible = true;

    // What to draw in: the override, else the material's base colour, else white.
    Color color() const;
    // Drawn this frame: shown in the hierarchy, enabled and visible.
    bool is_drawn() const { return visible && is_active_and_enabled(); }
};

}  // namespace engine
