// A jump screen: sets the frame rate and goes straight to the menu scene.
#pragma once

#include "engine/core/component.h"

namespace engine {
class SceneObject;
}

class loadingSpl : public engine::ComponentOf<loadingSpl> {
public:
    engine::SceneObject* Logo = nullptr;  // shown by the scene; the code never touches it

    // 50 frames per second, then the scene with build index 1.
    void on_start() override;
    void remap(const engine::RefMap& map) override;
};
