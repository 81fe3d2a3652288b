// Sprite renderer sizing.
#include "engine/render/sprite_renderer.h"

#include "engine/render/sprite.h"

namespace engine {

// A positive width stands; otherwise height 2 with aspect 1.5 gives 3 x 2.
glm::vec2 SpriteRenderer::world_size() const {
    if (size.x > 0.0f) return size;
    const float aspect = sprite ? sprite->aspect() : 1.0f;
    return {size.y * aspect, size.y};
}

}  // namespace engine
