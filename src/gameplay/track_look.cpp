// The track's looks, on the engine's render and UI components.
#include "gameplay/track_look.h"

#include "engine/audio/audio_player.h"
#include "engine/core/scene_object.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_effect.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text_label_3d.h"
#include "engine/ui/image.h"

namespace track_look {

void set_material(engine::MeshRenderer* renderer, const std::shared_ptr<engine::Material>& material) {
    // Called every frame with the scheme's material: a copy of the same one would only count references.
    if (renderer && renderer->material != material) renderer->material = material;
}

void set_sprite(engine::SpriteRenderer* renderer, const std::shared_ptr<engine::Sprite>& sprite) {
    if (renderer && renderer->sprite != sprite) renderer->sprite = sprite;
}

void set_label(engine::SceneObject& label, const std::string& text) {
    if (auto* text_label = label.get_component<engine::TextLabel3D>()) text_label->set_text(text);
}

void play_effect(engine::SceneObject& effect) {
    if (auto* particles = effect.get_component<engine::ParticleEffect>()) particles->play();
    // One-shots, so a sound still ringing from the tile before is not cut off.
    if (auto* sound = effect.get_component<engine::AudioPlayer>()) sound->play_one_shot(sound->clip());
}

void set_fill(engine::Image* image, float amount) {
    if (image) image->fill_amount = amount;
}

void show_image(engine::Image* image) {
    if (image && image->object()) image->object()->set_active(true);
}

}  // namespace track_look
