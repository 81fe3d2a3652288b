// Keeps the camera level with the ball along the track, at the z offset the camera started with.
#pragma once

#include "engine/core/component.h"

namespace engine {
class SceneObject;
class RefMap;
}  // namespace engine

class Fllow_Player : public engine::ComponentOf<Fllow_Player> {
public:
    // The followed object (the ball); authored in the same scene, so it lives as long as the camera.
    engine::SceneObject* Player = nullptr;
    float move_cam = 0.0f;  // the camera's z offset from Player: its own world z on its first frame

    void on_start() override;
    // After the frame's tweens, so the camera stands where the ball is drawn.
    void on_late_update() override;
    void remap(const engine::RefMap& map) override;
};
