// Dressing the ball in the chosen ball's picture, and turning it as it travels.
#include "ball/ball_look.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "data/database.h"
#include "engine/core/ref_map.h"
#include "engine/core/scene_object.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/sprite.h"

void BallLook::on_enable() {
    database* db = database::Instance.get();
    if (!db || !body || !body->material) return;
    const baseCharacter* ball = db->find_ball(db->dataConfig.CharacterCurrent);
    if (!ball) return;
    auto picture = engine::Sprite::load(ball->Spcharacter);
    engine::Material& m = *body->material;
    if (picture->picture().empty()) {
        // No picture to wear: the plain ball.
        m.texture = nullptr;
        m.base_color = engine::k_white;
    } else {
        m.texture = engine::Sprite::from_picture(ball->Spcharacter + "#skin", skin(picture->picture()));
        m.base_color = engine::k_white;
    }
    m.set_float("_Rim", 1.1f);
}

void BallLook::on_update() {
    if (!body || radius <= 0.0f) return;
    // Rolling: forward travel turns it about the sideways axis, sideways travel about the forward one.
    const glm::vec3 p = object()->world_position();
    body->object()->set_local_rotation(glm::angleAxis(-p.x / radius, glm::vec3(0.0f, 0.0f, 1.0f)) *
                                       glm::angleAxis(p.z / radius, glm::vec3(1.0f, 0.0f, 0.0f)));
}

void BallLook::remap(const engine::RefMap& map) { map.remap(body); }

engine::Picture BallLook::skin(const engine::Picture& p, int width, int height) {
    engine::Picture out;
    out.width = width;
    out.height = height;
    out.rgba.resize(static_cast<std::size_t>(width) * height * 4);
    // The mean colour, for what the picture leaves clear.
    double sum[3] = {0.0, 0.0, 0.0}, weight = 0.0;
    for (std::size_t i = 0; i + 3 < p.rgba.size(); i += 4) {
        const double a = p.rgba[i + 3] / 255.0;
        for (int c = 0; c < 3; ++c) sum[c] += a * p.rgba[i + c];
        weight += a;
    }
    std::uint8_t mean[3];
    for (int c = 0; c < 3; ++c) mean[c] = static_cast<std::uint8_t>(weight > 0.0 ? sum[c] / weight : 255.0);
    constexpr float k_pi = 3.14159265f;
    for (int y = 0; y < height; ++y) {
        // v runs from the top pole to the bottom one, as on the sphere mesh.
        const float phi = (static_cast<float>(y) + 0.5f) / static_cast<float>(height) * k_pi;
        for (int x = 0; x < width; ++x) {
            const float theta = (static_cast<float>(x) + 0.5f) / static_cast<float>(width) * 2.0f * k_pi;
            // The point on the sphere; each half is seen face on, as the picture shows it.
            const float sx = std::sin(phi) * std::cos(theta);
            const float sy = std::cos(phi);
            const int px = std::clamp(static_cast<int>((sx * 0.5f + 0.5f) * static_cast<float>(p.width)), 0, p.width - 1);
            const int py = std::clamp(static_cast<int>((0.5f - sy * 0.5f) * static_cast<float>(p.height)), 0, p.height - 1);
            const std::uint8_t* src = &p.rgba[(static_cast<std::size_t>(py) * p.width + px) * 4];
            std::uint8_t* dst = &out.rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            const float a = src[3] / 255.0f;
            for (int c = 0; c < 3; ++c)
                dst[c] = static_cast<std::uint8_t>(std::lround(a * src[c] + (1.0f - a) * mean[c]));
            dst[3] = 255;
        }
    }
    return out;
}

engine::Color BallLook::ball_color(const engine::Sprite& sprite) {
    const engine::Picture& p = sprite.picture();
    double r = 0.0, g = 0.0, b = 0.0, weight = 0.0;
    for (std::size_t i = 0; i + 3 < p.rgba.size(); i += 4) {
        const double a = p.rgba[i + 3] / 255.0;
        r += a * p.rgba[i];
        g += a * p.rgba[i + 1];
        b += a * p.rgba[i + 2];
        weight += a;
    }
    const double strongest = std::max({r, g, b});
    if (weight <= 0.0 || strongest <= 0.0) return engine::k_white;
    const auto channel = [strongest](double sum) { return static_cast<float>(0.97 * sum / strongest); };
    return {channel(r), channel(g), channel(b), 1.0f};
}
