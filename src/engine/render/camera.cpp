// Camera matrices and the screen <-> world conversion.
#include "engine/render/camera.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace engine {

namespace {
// The shown cameras of every world, in the order they were shown; a world has one or two.
std::vector<Camera*>& shown_cameras() {
    static std::vector<Camera*> cameras;
    return cameras;
}
}  // namespace

void Camera::on_enable() { shown_cameras().push_back(this); }
void Camera::on_disable() { std::erase(shown_cameras(), this); }
Camera::~Camera() { std::erase(shown_cameras(), this); }

Camera* Camera::main() {
    World* w = World::find_current();
    if (!w) return nullptr;
    for (Camera* cam : shown_cameras())
        if (cam->is_main && cam->object()->world() == w && cam->is_active_and_enabled()) return cam;
    return nullptr;
}

glm::vec2 Camera::screen_size() const {
    World* w = object() && object()->world() ? object()->world() : World::find_current();
    if (!w) return {540.0f, 960.0f};
    return {static_cast<float>(std::max(w->screen.width, 1)), static_cast<float>(std::max(w->screen.height, 1))};
}

float Camera::aspect() const {
    const glm::vec2 s = screen_size();
    return s.x / s.y;
}

glm::vec3 Camera::forward() const {
    return object() ? glm::normalize(object()->world_rotation() * glm::vec3(0.0f, 0.0f, 1.0f))
                    : glm::vec3(0.0f, 0.0f, 1.0f);
}

float Camera::half_height_at_depth_1() const {
    if (m_tan_fov_for != fov_y_degrees) {
        m_tan_half_fov = std::tan(glm::radians(fov_y_degrees) * 0.5f);
        m_tan_fov_for = fov_y_degrees;
    }
    return m_tan_half_fov;
}

glm::vec3 Camera::screen_to_world_point(const glm::vec3& screen) const {
    const glm::vec2 size = screen_size();
    const float half_h = half_height_at_depth_1();
    const float ndc_x = screen.x / size.x * 2.0f - 1.0f;
    const float ndc_y = screen.y / size.y * 2.0f - 1.0f;
    // Camera space: +x right, +y up, +z along the view axis; `screen.z` is the depth along that axis.
    const float aspect = size.x / size.y;
    const glm::vec3 local{ndc_x * half_h * aspect * screen.z, ndc_y * half_h * screen.z, screen.z};
    if (!object()) return local;
    return object()->world_position() + object()->world_rotation() * local;
}

glm::vec3 Camera::world_to_screen_point(const glm::vec3& world) const {
    const glm::vec2 size = screen_size();
    glm::vec3 local = world;
    if (object()) local = glm::inverse(object()->world_rotation()) * (world - object()->world_position());
    const float half_h = half_height_at_depth_1();
    // A point in the camera's plane has no screen position; keep the division finite.
    const float depth = std::abs(local.z) < 1e-6f ? (local.z < 0.0f ? -1e-6f : 1e-6f) : local.z;
    const float ndc_x = local.x / (depth * half_h * aspect());
    const float ndc_y = local.y / (depth * half_h);
    return {(ndc_x + 1.0f) * 0.5f * size.x, (ndc_y + 1.0f) * 0.5f * size.y, local.z};
}

Ray Camera::screen_point_to_ray(const glm::vec2& screen) const {
    Ray ray;
    ray.origin = object() ? object()->world_position() : glm::vec3(0.0f);
    ray.direction = glm::normalize(screen_to_world_point(glm::vec3(screen, 1.0f)) - ray.origin);
    return ray;
}

glm::mat4 Camera::view_matrix() const {
    glm::mat4 camera_to_world(1.0f);
    if (object()) {
        camera_to_world = glm::translate(glm::mat4(1.0f), object()->world_position()) *
                          glm::mat4_cast(object()->world_rotation());
    }
    // OpenGL eye space looks along -z: mirror z so the camera's +z view axis becomes it.
    return glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f)) * glm::inverse(camera_to_world);
}

glm::mat4 Camera::projection_matrix() const {
    return glm::perspective(glm::radians(fov_y_degrees), aspect(), near_plane, far_plane);
}

}  // namespace engine
