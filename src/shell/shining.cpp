// A decoration that sweeps a shine across its picture.
#include "shell/shining.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/render/material.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/image.h"

// Gives the image and the sprite, where the object has them, a "shine" material each and runs one
// endless routine per material. Creation makes the materials and enabling starts the routines, so
// a missing picture leaves a null material and no routine. Each routine writes only into the
// material it was handed, which lets the two sweeps run independently.
void Shining::on_create() {
    image = object()->get_component<engine::Image>();
    sprite = object()->get_component<engine::SpriteRenderer>();
    if (image) {
        image_material = engine::Material::make("shine", engine::k_white);
        image->material = image_material;  // the UI draws the sweep from these floats
    }
    if (sprite) sprite_material = engine::Material::make("shine", engine::k_white);
}

void Shining::on_enable() {
    if (image_material) start_routine(sweep(image_material));
    if (sprite_material) start_routine(sweep(sprite_material));
}

engine::Routine Shining::sweep(std::shared_ptr<engine::Material> material) {
    material->set_float("_Width", width);
    float timer = 0.0f;
    while (true) {
        while (timer <= shiningTime) {
            co_await engine::wait_frame();
            timer += world().time.delta_time;
            // A shiningTime of zero would divide by zero, so it counts as a finished sweep. The
            // last frame usually overshoots: with shiningTime 1.0, timer 1.2 gives 1.2, clamped to
            // 1.
            const float t = shiningTime > 0.0f ? timer / shiningTime : 1.0f;
            material->set_float("_TimeController", std::clamp(t, 0.0f, 1.0f));
        }
        co_await engine::wait_seconds(waitForSeconds);
        material->set_float("_Width", 0.0f);
        material->set_float("_Width", width);
        timer = 0.0f;
    }
}
