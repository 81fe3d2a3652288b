// The ball's look in the play area: the picture of the ball the player chose in the shop, on the sphere.
#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/io/picture.h"
#include "engine/render/color.h"

namespace engine {
class MeshRenderer;
class Sprite;
}  // namespace engine

// On the ball. Each time the play area is shown, the ball's skin (a child turned as the ball travels) wears
// the chosen ball's picture (the record's CharacterCurrent) wrapped round the sphere at full colour, lit like
// the tiles, with a bright rim that keeps it apart from every sky.
class BallLook : public engine::ComponentOf<BallLook> {
public:
    engine::MeshRenderer* body = nullptr;  // the skin's renderer; its material is the ball's alone
    float radius = 0.3f;                   // world units: the skin turns one radian per radius travelled

    void on_enable() override;
    void on_update() override;
    void remap(const engine::RefMap& map) override;

    // The mean colour of a picture's pixels, each weighted by its opacity, scaled so its strongest channel is
    // near full; white for an empty picture.
    static engine::Color ball_color(const engine::Sprite& picture);
    // The picture (a ball seen from the front) spread over a sphere's longitude / latitude texture: each
    // half of the sphere shows the picture's disc; pixels the picture leaves clear take its mean colour.
    static engine::Picture skin(const engine::Picture& picture, int width = 128, int height = 64);
};
