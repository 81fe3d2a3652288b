// Colliders and the physics queries.
#include "engine/physics/physics.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/guarded.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"

namespace engine {

Physics& World::physics() { return system<Physics>(SystemPhase::Triggers); }

void Collider::on_enable() {
    m_listed.physics = &world().physics();
    m_listed.physics->add(this);
}

void Collider::on_disable() {
    if (m_listed.physics) m_listed.physics->remove(this);
    m_listed.physics = nullptr;
}

Collider::~Collider() {
    if (m_listed.physics) m_listed.physics->remove(this);
}

Bounds BoxCollider::world_bounds() const {
    const SceneObject* o = object();
    o->world_matrix();  // brings the transform's version up to date
    if (m_cached.version != o->transform_version() || m_cached.center != center || m_cached.size != size)
        make_bounds();
    return m_cached.bounds;
}

void BoxCollider::make_bounds() const {
    const SceneObject* o = object();
    glm::vec3 scale = glm::abs(o->world_scale());
    glm::vec3 c = glm::vec3(o->world_matrix() * glm::vec4(center, 1.0f));
    glm::vec3 half = size * scale * 0.5f;
    m_cached = {o->transform_version(), center, size, {c - half, c + half}};
}

glm::vec3 SphereCollider::world_center() const {
    return glm::vec3(object()->world_matrix() * glm::vec4(center, 1.0f));
}

float SphereCollider::world_radius() const {
    glm::vec3 s = glm::abs(object()->world_scale());
    return radius * std::max({s.x, s.y, s.z});
}

Bounds SphereCollider::world_bounds() const {
    glm::vec3 c = world_center();
    float r = world_radius();
    return {c - glm::vec3(r), c + glm::vec3(r)};
}

void Physics::add(Collider* collider) {
    if (std::find(m_colliders.begin(), m_colliders.end(), collider) == m_colliders.end())
        m_colliders.push_back(collider);
}

void Physics::remove(Collider* collider) {
    std::erase(m_colliders, collider);
    // Gone from the world: a later overlap (shown again, or another collider made at the same address) is a
    // new entry.
    std::erase_if(m_previous, [collider](const auto& pair) { return pair.first == collider || pair.second == collider; });
}

namespace {

// Slab test; returns the entry distance, or a negative value for a miss or a start inside.
float ray_box(const glm::vec3& o, const glm::vec3& d, const Bounds& b) {
    float t_enter = -std::numeric_limits<float>::infinity();
    float t_exit = std::numeric_limits<float>::infinity();
    for (int i = 0; i < 3; ++i) {
        if (std::abs(d[i]) < 1e-8f) {
            if (o[i] < b.min[i] || o[i] > b.max[i]) return -1.0f;
            continue;
        }
        float t1 = (b.min[i] - o[i]) / d[i];
        float t2 = (b.max[i] - o[i]) / d[i];
        if (t1 > t2) std::swap(t1, t2);
        t_enter = std::max(t_enter, t1);
        t_exit = std::min(t_exit, t2);
    }
    if (t_enter > t_exit || t_enter < 0.0f) return -1.0f;
    return t_enter;
}

float ray_sphere(const glm::vec3& o, const glm::vec3& d, const glm::vec3& c, float r) {
    glm::vec3 oc = o - c;
    float b = glm::dot(oc, d);
    float cc = glm::dot(oc, oc) - r * r;
    if (cc <= 0.0f) return -1.0f;  // starts inside
    float disc = b * b - cc;
    if (disc < 0.0f) return -1.0f;
    float t = -b - std::sqrt(disc);
    return t >= 0.0f ? t : -1.0f;
}

}  // namespace

bool Physics::raycast(const glm::vec3& origin, const glm::vec3& direction, float max_distance, RayHit* hit) const {
    float len = glm::length(direction);
    if (len < 1e-8f) return false;
    glm::vec3 d = direction / len;
    float best = max_distance;
    Collider* best_collider = nullptr;
    for (Collider* c : m_colliders) {
        if (c->is_trigger || !c->is_active_and_enabled()) continue;
        float t = c->is_sphere() ? ray_sphere(origin, d, static_cast<SphereCollider*>(c)->world_center(),
                                              static_cast<SphereCollider*>(c)->world_radius())
                                 : ray_box(origin, d, c->world_bounds());
        if (t >= 0.0f && t <= best) {
            best = t;
            best_collider = c;
        }
    }
    if (!best_collider) return false;
    if (hit) *hit = RayHit{best_collider, origin + d * best, best};
    return true;
}

bool Physics::overlaps(const Entry& a, const Entry& b) {
    if (a.sphere && b.sphere) {
        const float r = a.radius + b.radius;
        const glm::vec3 d = a.center - b.center;
        return glm::dot(d, d) <= r * r;
    }
    if (a.sphere || b.sphere) {
        const Entry& s = a.sphere ? a : b;
        const Entry& box = a.sphere ? b : a;
        const glm::vec3 nearest = glm::clamp(s.center, box.bounds.min, box.bounds.max);
        const glm::vec3 d = s.center - nearest;
        return glm::dot(d, d) <= s.radius * s.radius;
    }
    return true;  // boxes: the bounds test of the sweep was the whole test
}

void Physics::check_triggers() {
    m_overlaps.clear();
    // Colliders waiting for their destruction at the end of this frame are still listed; they touch nothing.
    m_entries.clear();
    bool any_trigger = false;
    for (Collider* c : m_colliders) {
        // is_active_and_enabled(), read here without a call for every collider of every frame.
        const SceneObject* o = c->object();
        if (!c->enabled() || !o || !o->active_in_hierarchy() || o->is_destroy_pending()) continue;
        Entry& e = m_entries.emplace_back();
        e.collider = c;
        e.trigger = c->is_trigger;
        e.sphere = c->is_sphere();
        if (e.sphere) {
            auto* s = static_cast<SphereCollider*>(c);
            e.center = s->world_center();
            e.radius = s->world_radius();
            e.bounds = {e.center - glm::vec3(e.radius), e.center + glm::vec3(e.radius)};
        } else {
            e.bounds = static_cast<BoxCollider*>(c)->world_bounds();  // final: the cached bounds, inline
        }
        any_trigger = any_trigger || e.trigger;
    }
    if (!any_trigger) m_entries.clear();
    // Insertion sort: the colliders come in the same order every frame and move little, so most are in place.
    for (std::size_t i = 1; i < m_entries.size(); ++i) {
        if (m_entries[i - 1].bounds.min.z <= m_entries[i].bounds.min.z) continue;
        Entry e = m_entries[i];
        std::size_t j = i;
        for (; j > 0 && m_entries[j - 1].bounds.min.z > e.bounds.min.z; --j) m_entries[j] = m_entries[j - 1];
        m_entries[j] = e;
    }
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const Entry& a = m_entries[i];
        for (std::size_t j = i + 1; j < m_entries.size() && m_entries[j].bounds.min.z <= a.bounds.max.z; ++j) {
            const Entry& b = m_entries[j];
            if (!a.trigger && !b.trigger) continue;
            if (a.collider->object() == b.collider->object()) continue;
            if (a.bounds.max.x < b.bounds.min.x || b.bounds.max.x < a.bounds.min.x || a.bounds.max.y < b.bounds.min.y ||
                b.bounds.max.y < a.bounds.min.y)
                continue;
            if (!overlaps(a, b)) continue;
            // A pair is (trigger, other); two triggers count once, the lower address first.
            const Collider* first = a.collider;
            const Collider* second = b.collider;
            if (!a.trigger || (b.trigger && b.collider < a.collider)) std::swap(first, second);
            m_overlaps.emplace_back(first, second);
        }
    }
    std::sort(m_overlaps.begin(), m_overlaps.end());
    // Entries are the overlaps that were not there last frame. Destruction waits for the end of the frame, so
    // the colliders stay in memory while callbacks run. A pair whose collider an earlier pair's callback hid
    // touches nothing; within a pair both sides hear, whatever the first side's handler does.
    auto live = [](const Collider* c) { return c->is_active_and_enabled(); };
    // By index: a handler may add components (they hear from the next entry on), and none is removed before
    // the frame ends.
    auto raise = [](SceneObject* on, Collider& other) {
        const auto& components = on->components();
        for (std::size_t i = 0; i < components.size(); ++i)
            if (Component* c = components[i].get(); c->is_active_and_enabled())
                detail::guarded("on_trigger_enter", [&] { c->on_trigger_enter(other); });
    };
    for (auto& pair : m_overlaps) {
        if (std::binary_search(m_previous.begin(), m_previous.end(), pair)) continue;
        if (!live(pair.first) || !live(pair.second)) continue;
        auto* first = const_cast<Collider*>(pair.first);
        auto* second = const_cast<Collider*>(pair.second);
        raise(first->object(), *second);
        raise(second->object(), *first);
    }
    // Pairs whose collider a callback hid are over; it overlaps anew when it is shown again.
    std::erase_if(m_overlaps, [&](const auto& pair) { return !live(pair.first) || !live(pair.second); });
    std::swap(m_previous, m_overlaps);
}

}  // namespace engine
