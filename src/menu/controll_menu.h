// The menu controller, as far as the play screen needs it: its instance and the loading panel.
#pragma once

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class SceneObject;
}

// Lives on the menu's root object, which survives scene loads once created.
class ControllMenu : public engine::ComponentOf<ControllMenu> {
public:
    // The menu controller; null until one is created and after it is destroyed.
    static inline engine::Handle<ControllMenu> Instance;

    // The loading screen shown while the play area is prepared; hidden by Game_Manager when play begins.
    // A child of the menu's root, so it lives as long as this component.
    engine::SceneObject* LoadingGame = nullptr;

    void on_create() override;
};
