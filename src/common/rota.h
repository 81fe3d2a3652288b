// Spins a decorative object by a fixed angle every frame.
#pragma once

#include "engine/core/component.h"

class rota : public engine::ComponentOf<rota> {
public:
    float value = 0.0f;    // degrees per frame (not scaled by the frame time)
    bool roate_y = false;  // true: about the object's own y axis; false: about its own z axis

    void on_update() override;
};
