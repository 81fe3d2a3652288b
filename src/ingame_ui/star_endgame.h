// Lights the particle effect of each award star while the star animation plays.
#pragma once

#include <vector>

#include "engine/core/component.h"

namespace engine {
class SceneObject;
}

class star_endgame : public engine::ComponentOf<star_endgame> {
public:
    // One effect object per award star (entries 0, 1, 2), inside this component's own tree.
    std::vector<engine::SceneObject*> effect_star;

    void remap(const engine::RefMap& map) override;

    void Effect1();
    void Effect2();
    void Effect3();
};
