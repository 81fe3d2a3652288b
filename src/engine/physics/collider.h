// Box and sphere colliders, axis-aligned in world space (the track never rotates them), and trigger volumes.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/component.h"

namespace engine {

class Physics;

struct Bounds {
    glm::vec3 min{0.0f}, max{0.0f};
};

class Collider : public Component {
public:
    // A trigger raises "entered" on both objects when another collider starts to overlap it; rays pass it.
    bool is_trigger = false;
    glm::vec3 center{0.0f};  // local offset of the shape

    virtual Bounds world_bounds() const = 0;
    virtual bool is_sphere() const { return false; }

    void on_enable() override;
    void on_disable() override;
    // A collider torn down without being hidden first (the world going) still leaves the physics' lists.
    ~Collider() override;

private:
    // The physics that lists this collider while it is shown; a copy starts unlisted.
    struct Listing {
        Physics* physics = nullptr;
        Listing() = default;
        Listing(const Listing&) {}
        Listing& operator=(const Listing&) { return *this; }
    };
    Listing m_listed;
};

class BoxCollider final : public ComponentOf<BoxCollider, Collider> {
public:
    glm::vec3 size{1.0f};  // local size, scaled by the object's world scale
    // Kept until the object's world transform, the centre or the size changes (most boxes never move).
    Bounds world_bounds() const override;

private:
    void make_bounds() const;
    struct Cached {
        unsigned long long version = 0;
        glm::vec3 center{0.0f}, size{0.0f};
        Bounds bounds;
    };
    mutable Cached m_cached;
};

class SphereCollider final : public ComponentOf<SphereCollider, Collider> {
public:
    float radius = 0.5f;  // scaled by the largest component of the world scale
    Bounds world_bounds() const override;
    bool is_sphere() const override { return true; }
    glm::vec3 world_center() const;
    float world_radius() const;
};

}  // namespace engine
