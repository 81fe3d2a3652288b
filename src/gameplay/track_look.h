// How the track's objects look and sound: materials, pictures, labels, fills and landing/pickup effects.
#pragma once

#include <memory>
#include <string>

namespace engine {
class SceneObject;
class MeshRenderer;
class SpriteRenderer;
class Material;
class Sprite;
class Image;
}  // namespace engine

namespace track_look {

// Sets the renderer's material; a null renderer is left alone.
void set_material(engine::MeshRenderer* renderer, const std::shared_ptr<engine::Material>& material);
// Shows the picture on the sprite renderer; a null renderer is left alone.
void set_sprite(engine::SpriteRenderer* renderer, const std::shared_ptr<engine::Sprite>& sprite);
// Sets the text of the 3D label on `label`.
void set_label(engine::SceneObject& label, const std::string& text);
// Plays the particle effect on `effect` and its sound, where it has them.
void play_effect(engine::SceneObject& effect);
// The fill amount (0..1) of a UI image; a null image is left alone.
void set_fill(engine::Image* image, float amount);
// Shows the object of a UI image; a null image is left alone.
void show_image(engine::Image* image);

}  // namespace track_look
