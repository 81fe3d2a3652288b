// The camera the 3D world is seen through: perspective, clear colour, and screen <-> world conversion.
#pragma once

#include <glm/glm.hpp>

#include <limits>

#include "engine/core/component.h"
#include "engine/render/color.h"

namespace engine {

struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};  // unit length
};

// The camera looks along its object's local +z with local +y up and local +x to the right of the screen, so a
// camera behind the ball (smaller z, no rotation) sees the track run into the screen with +x to the right.
// Screen points are pixels of World::screen, origin bottom-left. The object's scale is ignored.
class Camera : public ComponentOf<Camera> {
public:
    float fov_y_degrees = 60.0f;  // vertical field of view
    float near_plane = 0.3f;
    float far_plane = 1000.0f;
    Color clear_color{0.1f, 0.1f, 0.15f, 1.0f};
    bool clear_to_color = true;   // false: the backdrop (a background SpriteRenderer) shows instead
    bool is_main = true;

    // The shown, enabled main camera of the current world; null when there is none. The first shown wins.
    static Camera* main();

    void on_enable() override;
    void on_disable() override;
    ~Camera() override;

    // (pixels x, pixels y, distance in front of the camera along its view axis) -> world position.
    glm::vec3 screen_to_world_point(const glm::vec3& screen) const;
    // World position -> (pixels x, pixels y, distance in front of the camera along its view axis).
    glm::vec3 world_to_screen_point(const glm::vec3& world) const;
    // From the camera's position through the screen point.
    Ray screen_point_to_ray(const glm::vec2& screen) const;

    glm::vec3 forward() const;  // world direction of the view axis
    float aspect() const;       // screen width / height
    // OpenGL-style matrices (clip space -1..1). The view matrix mirrors z so that the camera looks along +z:
    // triangles that are counter-clockwise in the world appear clockwise on screen (draw with glFrontFace(GL_CW)
    // or without face culling).
    glm::mat4 view_matrix() const;
    glm::mat4 projection_matrix() const;
    glm::mat4 view_projection() const { return projection_matrix() * view_matrix(); }

private:
    glm::vec2 screen_size() const;
    // tan(fov / 2): the half height of the view at depth 1, made again only when the field of view changes
    // (asked a few times a frame to turn the finger into a world position).
    float half_height_at_depth_1() const;
    mutable float m_tan_fov_for = std::numeric_limits<float>::quiet_NaN();  // none made yet
    mutable float m_tan_half_fov = 0.0f;
};

}  // namespace engine
