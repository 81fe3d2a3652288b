// A decoration that sweeps a shine across its picture: "_TimeController" runs 0 to 1, rests a second, repeats.
#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/core/routine.h"

namespace engine {
class Image;
class SpriteRenderer;
class Material;
}  // namespace engine

// The shine's look is a material of its own per picture (the UI image's and the sprite's), whose float
// properties "_Width" and "_TimeController" a shine shader reads.
class Shining : public engine::ComponentOf<Shining> {
public:
    float width = 0.2f;
    float shiningTime = 1.0f;
    engine::Image* image = nullptr;            // on this object, found at creation; may be absent
    engine::SpriteRenderer* sprite = nullptr;  // likewise
    float waitForSeconds = 1.0f;               // the rest at the far end of each sweep

    std::shared_ptr<engine::Material> image_material;
    std::shared_ptr<engine::Material> sprite_material;

    void on_create() override;
    void on_enable() override;

private:
    engine::Routine sweep(std::shared_ptr<engine::Material> material);
};
