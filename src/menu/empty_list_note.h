// A note in a song list that has no rows yet, saying how rows get there.
#pragma once

#include "engine/core/component.h"

namespace engine {
class SceneObject;
}

// On a list view: `note` shows exactly while `rows` holds no shown row.
class EmptyListNote : public engine::ComponentOf<EmptyListNote> {
public:
    engine::SceneObject* rows = nullptr;
    engine::SceneObject* note = nullptr;

    void on_update() override;
    void remap(const engine::RefMap& map) override;
};
