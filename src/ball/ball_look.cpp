// Colouring the ball after the chosen ball's picture.
#include "ball/ball_look.h"

#include "data/database.h"
#include "engine/core/ref_map.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/sprite.h"

void BallLook::on_enable() {
    database* db = database::Instance.get();
    if (!db || !body || !body->material) return;
    const baseCharacter* ball = db->find_ball(db->dataConfig.CharacterCurrent);
    if (!ball) return;
    auto picture = engine::Sprite::load(ball->Spcharacter);
    body->material->base_color = mean_color(*picture);
}

void BallLook::remap(const engine::RefMap& map) { map.remap(body); }

engine::Color BallLook::mean_color(const engine::Sprite& sprite) {
    const engine::Picture& p = sprite.picture();
    double r = 0.0, g = 0.0, b = 0.0, weight = 0.0;
    for (std::size_t i = 0; i + 3 < p.rgba.size(); i += 4) {
        const double a = p.rgba[i + 3] / 255.0;
        r += a * p.rgba[i];
        g += a * p.rgba[i + 1];
        b += a * p.rgba[i + 2];
        weight += a;
    }
    if (weight <= 0.0) return engine::k_white;
    const auto channel = [weight](double sum) { return static_cast<float>(sum / weight / 255.0); };
    return {channel(r), channel(g), channel(b), 1.0f};
}
