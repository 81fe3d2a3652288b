// A mouse-driven orbit camera around an object, for looking the scene over.
#pragma once

#include "engine/core/component.h"

namespace engine {
class SceneObject;
class RefMap;
}  // namespace engine

class CameraHolder : public engine::ComponentOf<CameraHolder> {
public:
    engine::SceneObject* Holder = nullptr;  // the orbited object; authored in the same scene
    float currDistance = 5.0f;
    float xRotate = 250.0f;
    float yRotate = 120.0f;
    float yMinLimit = -20.0f;  // degrees
    float yMaxLimit = 80.0f;
    float prevDistance = 0.0f;
    float x = 0.0f;  // yaw, degrees
    float y = 0.0f;  // pitch, degrees

    // Brings an angle that went past a full turn back by one turn, then clamps it to [min, max].
    static float ClampAngle(float angle, float min, float max);

    void on_start() override;
    // After every frame's updates, so the orbit follows wherever the holder was moved this frame.
    void on_late_update() override;
    void remap(const engine::RefMap& map) override;

private:
    void apply_orbit();
};
