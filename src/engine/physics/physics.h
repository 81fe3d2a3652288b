// Ray tests against the shown colliders, and trigger checks once per frame.
#pragma once

#include <glm/glm.hpp>

#include <utility>
#include <vector>

namespace engine {

class Collider;
class World;

struct RayHit {
    Collider* collider = nullptr;
    glm::vec3 point{0.0f};
    float distance = 0.0f;
};

class Physics {
public:
    explicit Physics(World& world) : m_world(world) {}

    // Casts a ray from origin along direction (normalised here) up to max_distance. Triggers are skipped, and
    // a collider the ray starts inside is not hit. Returns the nearest hit.
    bool raycast(const glm::vec3& origin, const glm::vec3& direction, float max_distance, RayHit* hit = nullptr) const;

    // Raises "entered" once per entry of a collider into a trigger volume.
    void check_triggers();

    void add(Collider* collider);
    void remove(Collider* collider);
    const std::vector<Collider*>& colliders() const { return m_colliders; }

private:
    World& m_world;
    std::vector<Collider*> m_colliders;
    std::vector<std::pair<const Collider*, const Collider*>> m_overlaps, m_previous;
};

}  // namespace engine
