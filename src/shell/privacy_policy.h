// The privacy label of the splash: opens the privacy page, and grows while the pointer is over it.
#pragma once

#include "engine/core/component.h"

namespace engine {
class SceneObject;
}

class PrivacyPolicy : public engine::ComponentOf<PrivacyPolicy> {
public:
    engine::SceneObject* Policytxt = nullptr;  // the label's object

    // Opens the privacy page address of the settings.
    void Policy();
    // Pointer over the label: full size; pointer gone: 0.9.
    void Enter();
    void Exit();
    void remap(const engine::RefMap& map) override;
};
