// The orbit camera: yaw and pitch from the mouse, distance from the wheel.
#include "ball/camera_holder.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/ref_map.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"

float CameraHolder::ClampAngle(float angle, float min, float max) {
    if (angle < -360.0f) angle += 360.0f;
    if (angle > 360.0f) angle -= 360.0f;
    return std::clamp(angle, min, max);
}

void CameraHolder::on_start() {
    // Yaw about the world y axis and pitch about the object's x axis, in degrees.
    const glm::vec3 forward = object()->world_rotation() * glm::vec3(0.0f, 0.0f, 1.0f);
    x = glm::degrees(std::atan2(forward.x, forward.z));
    y = glm::degrees(std::asin(std::clamp(-forward.y, -1.0f, 1.0f)));
}

void CameraHolder::apply_orbit() {
    // Yaw after pitch, no roll: the orbit never tilts the horizon.
    const glm::quat yaw = glm::angleAxis(glm::radians(x), glm::vec3(0.0f, 1.0f, 0.0f));
    const glm::quat pitch = glm::angleAxis(glm::radians(y), glm::vec3(1.0f, 0.0f, 0.0f));
    const glm::quat orientation = yaw * pitch;
    object()->set_world_rotation(orientation);
    object()->set_world_position(orientation * glm::vec3(0.0f, 0.0f, -currDistance) + Holder->world_position());
}

void CameraHolder::on_late_update() {
    engine::World& w = world();
    const engine::Input& in = w.input;
    if (currDistance < 2.0f) currDistance = 2.0f;
    currDistance -= 20.0f * in.axis("Mouse ScrollWheel");
    if (Holder && (in.mouse_button(0) || in.mouse_button(1))) {
        const float scale = w.screen.dpi < 200.0f ? 1.0f : w.screen.dpi / 200.0f;
        const glm::vec2 pointer = in.pointer_position();
        // The top-left corner holds the log window's controls: drags there are not for the camera.
        if (pointer.x < 380.0f * scale && (static_cast<float>(w.screen.height) - pointer.y) < 250.0f * scale) return;
        w.screen.cursor_visible = false;
        w.screen.cursor_locked = true;
        x += in.axis("Mouse X") * xRotate * 0.02f;
        y -= in.axis("Mouse Y") * yRotate * 0.02f;
        y = ClampAngle(y, yMinLimit, yMaxLimit);
        apply_orbit();
    } else {
        w.screen.cursor_visible = true;
        w.screen.cursor_locked = false;
    }
    if (prevDistance != currDistance && Holder) {
        prevDistance = currDistance;
        apply_orbit();
    }
}

void CameraHolder::remap(const engine::RefMap& map) { map.remap(Holder); }
