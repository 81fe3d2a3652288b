// The camera's trigger volume: track objects the ball has passed are hidden, so the pool can reuse them.
#pragma once

#include "engine/core/component.h"

class Box_Cam : public engine::ComponentOf<Box_Cam> {
public:
    // Hides the object carrying `other`. The ball is never hidden here, even if it is moved into the volume
    // (a reset or a revival teleports it before the camera has caught up).
    void on_trigger_enter(engine::Collider& other) override;
};
