// A one-shot sideways nudge of an object by a mouse swipe: one nudge per release.
#pragma once

#include "engine/core/component.h"

namespace engine {
class SceneObject;
class RefMap;
}  // namespace engine

class Swiper : public engine::ComponentOf<Swiper> {
public:
    engine::SceneObject* ball = nullptr;  // the nudged object; authored in the same scene
    float x1 = 0.0f;  // pointer x at the press
    float x2 = 0.0f;  // pointer x at the release
    float move = 0.0f;  // nudge speed, units per second of the release frame

    void on_update() override;
    void remap(const engine::RefMap& map) override;
};
