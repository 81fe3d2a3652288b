// Short forms of the tweens for game code: engine::tween::move_y(obj, 0.0f, 0.5f).set_ease(Ease::InCirc).
#pragma once

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/tween/tween.h"

namespace engine::tween {

// Forwards each call to the tween system of the world that is current at that moment, and hands
// back its TweenRef for chaining.
inline TweenRef move_x(SceneObject& o, float to, float duration) {
    return World::current().tweens().move_axis(o, 0, to, duration);
}
inline TweenRef move_y(SceneObject& o, float to, float duration) {
    return World::current().tweens().move_axis(o, 1, to, duration);
}
inline TweenRef move_z(SceneObject& o, float to, float duration) {
    return World::current().tweens().move_axis(o, 2, to, duration);
}
// Writes all three coordinates at each step, so it overrides a single-axis tween added earlier on
// the same object.
inline TweenRef move_to(SceneObject& o, const glm::vec3& to, float duration) {
    return World::current().tweens().move_to(o, to, duration);
}
// A jumps value below 1 counts as 1.
inline TweenRef jump_to(SceneObject& o, const glm::vec3& to, float height, int jumps, float duration) {
    return World::current().tweens().jump_to(o, to, height, jumps, duration);
}

}  // namespace engine::tween
