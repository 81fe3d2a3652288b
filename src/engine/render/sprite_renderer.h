// Draws a picture in the world, or as the backdrop behind everything.
#pragma once

#include <glm/glm.hpp>

#include <memory>

#include "engine/core/component.h"
#include "engine/render/color.h"

namespace engine {

class Sprite;

class SpriteRenderer : public ComponentOf<SpriteRenderer> {
public:
    std::shared_ptr<Sprite> sprite;  // null: a plain rectangle of `color`
    Color color = k_white;           // multiplies the picture
    // World units before the object's scale; x 0 takes the width from the height and the picture's aspect.
    glm::vec2 size{1.0f, 1.0f};
    int sort_order = 0;              // among sprites: higher draws later (on top)
    // The backdrop: drawn first, covering the whole screen (cropped to keep the picture's aspect), not in the world.
    bool background = false;
    bool visible = true;

    // The size in world units before scale, with a zero width taken from the picture's aspect.
    glm::vec2 world_size() const;
    bool is_drawn() const { return visible && is_active_and_enabled(); }
};

}  // namespace engine
