// The ball's look in the play area: the colour of the ball the player chose in the shop.
#pragma once

#include "engine/core/component.h"
#include "engine/render/color.h"

namespace engine {
class MeshRenderer;
class Sprite;
}  // namespace engine

// On the ball. Each time the play area is shown, the ball takes the colour of the chosen ball's picture (the
// record's CharacterCurrent): the mean colour of the picture's visible pixels.
class BallLook : public engine::ComponentOf<BallLook> {
public:
    engine::MeshRenderer* body = nullptr;  // the ball's own renderer; its material is the ball's alone

    void on_enable() override;
    void remap(const engine::RefMap& map) override;

    // The mean colour of a picture's pixels, each weighted by its opacity; white for an empty picture.
    static engine::Color mean_color(const engine::Sprite& picture);
};
