// The ball's sideways steering: relative to where the finger went down, smoothed, kept within bounds.
#include <algorithm>

#include "gameplay/ball_controll.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"

glm::vec3 Ball_Controll::finger_world_point() const {
    const engine::Input& in = world().input;
    engine::Camera* camera = engine::Camera::main();
    if (!camera) return glm::vec3(0.0f);
    // Screen y 0 and 10 units in front of the camera: only the finger's horizontal position matters, and
    // the camera never moves sideways, so the same finger x always means the same world x.
    return camera->screen_to_world_point(glm::vec3(in.pointer_position().x, 0.0f, 10.0f)) * Senstivity;
}

void Ball_Controll::VerticalControl() {
    const engine::Input& in = world().input;
    if (in.touch_count() == 0 || !Tranf) return;
    switch (in.touch(0).phase) {
        case engine::TouchPhase::Began: {
            const glm::vec3 w = finger_world_point();
            StartPos = w;
            OffsetR = Tranf->local_position().x - w.x;
            break;
        }
        case engine::TouchPhase::Moved: {
            const glm::vec3 w = finger_world_point();
            HandleMove(Tranf, OffsetR + w.x, world().time.delta_time * 30.0f);
            break;
        }
        default: break;
    }
}

void Ball_Controll::HandleMove(engine::SceneObject* tranf, float value, float _Speed) {
    if (!tranf) return;
    const float t = std::clamp(_Speed, 0.0f, 1.0f);
    float x = tranf->local_position().x + (value - tranf->local_position().x) * t;
    x = std::clamp(x, MinX, MaxX);
    tranf->set_local_position(glm::vec3(x, tranf->local_position().y, tranf->local_position().z));
}
