// Ray tests against the shown colliders, and trigger checks once per frame.
#pragma once

#include <glm/glm.hpp>

#include <utility>

#include "engine/core/frame_system.h"
#include "engine/physics/collider.h"
#include <vector>

namespace engine {

class World;

struct RayHit {
    Collider* collider = nullptr;
    glm::vec3 point{0.0f};
    float distance = 0.0f;
};

class Physics : public FrameSystem {
public:
    // Room for a screenful of colliders and overlaps up front, so the checks of play allocate nothing.
    // Made by the world on first use (World::physics()).
    explicit Physics(World&) {
        m_colliders.reserve(256);
        m_entries.reserve(256);
        m_overlaps.reserve(64);
        m_previous.reserve(64);
    }

    // Casts a ray from origin along direction (normalised here) up to max_distance. Triggers are skipped, and
    // a collider the ray starts inside is not hit. Returns the nearest hit.
    bool raycast(const glm::vec3& origin, const glm::vec3& direction, float max_distance, RayHit* hit = nullptr) const;

    // Raises "entered" once per entry of a collider into a trigger volume.
    void check_triggers();
    void run_phase(double) override { check_triggers(); }

    void add(Collider* collider);
    void remove(Collider* collider);
    const std::vector<Collider*>& colliders() const { return m_colliders; }

private:
    // A shown collider's world shape, computed once per check.
    struct Entry {
        Collider* collider = nullptr;
        Bounds bounds;
        glm::vec3 center{0.0f};  // spheres
        float radius = 0.0f;
        bool sphere = false;
        bool trigger = false;
    };
    static bool overlaps(const Entry& a, const Entry& b);

    std::vector<Collider*> m_colliders;
    // The broad phase: entries kept sorted by the low end of their z extent (the track runs along z), so
    // the sort is nearly done already each frame and a sweep meets only the neighbours along the track.
    std::vector<Entry> m_entries;
    std::vector<std::pair<const Collider*, const Collider*>> m_overlaps, m_previous;
};

}  // namespace engine
