// Scene objects: hierarchy, shown state and transforms.
#include "engine/core/scene_object.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cassert>

#include "engine/core/component.h"
#include "engine/core/guarded.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"

namespace engine {

// Builds a tree in which each parent owns its children, and caches two states that depend on the
// parent chain: whether an object is shown, and its world transform. The shown state is refreshed
// at once down the subtree, after which the world is asked to raise the lifecycle calls. The world
// transform is lazy: setters only mark the subtree stale, and the next read recomputes it, parents
// first. Reparenting moves the owning pointer from one list to another and then brings scene,
// shown state and transform into line.
SceneObject::SceneObject(std::string name) : m_name(std::move(name)) {
    // With no current world the id stays 0.
    if (auto* w = World::find_current()) m_instance_id = w->next_instance_id();
}

SceneObject::~SceneObject() {
    mark_dead();
    // Children first, so handles into the subtree are dead before components go.
    m_children.clear();
    // The explicit clears fix the order: left to the destructor of the members, the components
    // would go first, being declared after the children.
    m_components.clear();
}

// Reads the parent's cached flag, so the parent must be refreshed first. The walk stops where the
// value stays the same, since everything below depends on it: hiding a parent does not descend
// into a child that was already hidden.
void SceneObject::refresh_in_hierarchy() {
    const bool now = m_active_self && (!m_parent || m_parent->m_active_in_hierarchy);
    if (now == m_active_in_hierarchy) return;
    m_active_in_hierarchy = now;
    for (auto& c : m_children) c->refresh_in_hierarchy();
}

void SceneObject::set_active(bool active) {
    if (m_active_self == active) return;
    bool parent_active = !m_parent || m_parent->active_in_hierarchy();
    m_active_self = active;
    refresh_in_hierarchy();
    // Under a hidden parent the object stays hidden in the hierarchy either way, so only its own
    // flag changes and nothing is raised.
    if (parent_active) propagate_active(active);
}

void SceneObject::propagate_active(bool now_active) {
    World* w = world();
    if (!w || !m_scene || m_scene->is_building()) return;  // objects outside a live scene raise nothing
    if (now_active) {
        // Creation of every component of the subtree first, then shown, as for a newly built tree.
        w->activate_tree(*this);
    } else {
        w->deactivate_tree(*this);
    }
}

SceneObject* SceneObject::child(std::size_t index) const {
    assert(index < m_children.size() && "child index out of range: check the template's child layout");
    return m_children[index].get();
}

SceneObject* SceneObject::find_child(std::string_view name) const {
    for (auto& c : m_children)
        if (c->m_name == name) return c.get();
    return nullptr;
}

// For "a/b" the first pass finds child "a" and leaves "b"; the second finds no slash, looks up "b"
// and stops. A missing name gives null, an empty path gives this object, and a trailing slash is
// ignored.
SceneObject* SceneObject::find_path(std::string_view path) const {
    const SceneObject* at = this;
    while (!path.empty() && at) {
        auto slash = path.find('/');
        auto part = path.substr(0, slash);
        at = at->find_child(part);
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<SceneObject*>(at);
}

SceneObject* SceneObject::create_child(std::string name) {
    auto child = std::make_unique<SceneObject>(std::move(name));
    SceneObject* raw = child.get();
    child->m_parent = this;
    child->set_scene_recursive(m_scene);
    // Needs m_parent set above: a child created under a hidden parent starts out hidden in the
    // hierarchy.
    child->refresh_in_hierarchy();
    m_children.push_back(std::move(child));
    return raw;
}

void SceneObject::set_scene_recursive(Scene* scene) {
    m_scene = scene;
    for (auto& c : m_children) c->set_scene_recursive(scene);
}

void SceneObject::set_parent(SceneObject* new_parent, bool keep_world) {
    if (new_parent == m_parent) return;
    assert(new_parent != this && "an object cannot be its own parent");
    // The old shown state and world matrix are taken before the links change, as both depend on
    // the old parent.
    const bool was_active = active_in_hierarchy();
    glm::mat4 world = world_matrix();
    // Owns this object between leaving the old list and entering the new one; without it the erase
    // would destroy the object in the middle of the call.
    std::unique_ptr<SceneObject> self;
    if (m_parent) {
        auto& siblings = m_parent->m_children;
        auto it = std::find_if(siblings.begin(), siblings.end(), [&](auto& p) { return p.get() == this; });
        assert(it != siblings.end());
        self = std::move(*it);
        siblings.erase(it);
    } else if (m_scene) {
        self = m_scene->take_root(this);
    }
    assert(self && "set_parent on an object that is not in a scene");
    m_parent = new_parent;
    mark_transform_dirty();
    if (new_parent) {
        set_scene_recursive(new_parent->m_scene);
        new_parent->m_children.push_back(std::move(self));
    } else {
        // With no new parent m_scene is unchanged, so the object becomes a root of the scene it
        // was already in.
        m_scene->adopt_root(std::move(self));
    }
    refresh_in_hierarchy();
    if (keep_world) {
        // Solves parent * local = world for local, then splits it: the last column is the
        // position, the lengths of the other three are the scale, and those columns divided by
        // their lengths are the rotation. Without keep_world the local values stay and the object
        // moves with its new parent.
        glm::mat4 parent_inv = m_parent ? glm::inverse(m_parent->world_matrix()) : glm::mat4(1.0f);
        glm::mat4 local = parent_inv * world;
        const glm::vec3 sx(local[0]), sy(local[1]), sz(local[2]);
        const glm::vec3 scale{glm::length(sx), glm::length(sy), glm::length(sz)};
        set_local_position(glm::vec3(local[3]));
        set_local_scale(scale);
        set_local_rotation(glm::quat_cast(glm::mat3(sx / scale.x, sy / scale.y, sz / scale.z)));
    }
    // Under a hidden parent the subtree is hidden, and shown again under a shown one, like any other change
    // of the hierarchy: colliders leave the physics, routines stop, and "shown" comes back on the way out.
    if (active_in_hierarchy() != was_active) propagate_active(!was_active);
}

namespace {
// Every new world matrix takes a number never used before, so a value kept from an old one is noticed.
unsigned long long g_transform_version = 0;
}  // namespace

void SceneObject::set_local_position(const glm::vec3& position) {
    // An equal value leaves the cache and its version alone, so anything kept by version remains
    // current.
    if (position == m_local_position) return;
    m_local_position = position;
    mark_transform_dirty(Stale::Translation);
}

void SceneObject::set_local_rotation(const glm::quat& rotation) {
    if (rotation == m_local_rotation) return;
    m_local_rotation = rotation;
    mark_transform_dirty();
}

void SceneObject::set_local_scale(const glm::vec3& scale) {
    if (scale == m_local_scale) return;
    m_local_scale = scale;
    mark_transform_dirty();
}

void SceneObject::mark_transform_dirty(Stale stale) {
    // Relies on the order None < Translation < All: a rotation after a move walks the subtree
    // again to raise the mark, while a move after a rotation stops here.
    if (m_transform.stale >= stale) return;
    m_transform.stale = stale;
    for (auto& c : m_children) c->mark_transform_dirty(stale);
}

void SceneObject::make_transform() const {
    TransformCache& t = m_transform;
    // The parent cannot be staler than this object, so here it has at most moved too, and the
    // cached rotation and scale are still right.
    if (t.stale == Stale::Translation) {
        // Moved, here or above: the 3 x 3 part and the world rotation and scale still hold.
        if (m_parent) {
            // Recurses upward and ends at the first ancestor that is up to date, whose own
            // ancestors are then up to date as well.
            m_parent->refresh_transform();
            const glm::mat4& p = m_parent->m_transform.world;
            t.world[3] = glm::vec4(glm::mat3(p) * m_local_position + glm::vec3(p[3]), 1.0f);
            t.world_position = glm::vec3(p * glm::vec4(m_local_position, 1.0f));
        } else {
            t.world[3] = glm::vec4(m_local_position, 1.0f);
            t.world_position = m_local_position;
        }
        // inverse_linear_valid is left as it is, because the 3 x 3 part behind the inverse has not
        // changed.
        t.version = ++g_transform_version;
        t.stale = Stale::None;
        return;
    }
    // Translation * rotation * scale, written out: the rotation's columns scaled, the translation last.
    const glm::mat3 r = glm::mat3_cast(m_local_rotation);
    const glm::mat4 local(glm::vec4(r[0] * m_local_scale.x, 0.0f), glm::vec4(r[1] * m_local_scale.y, 0.0f),
                          glm::vec4(r[2] * m_local_scale.z, 0.0f), glm::vec4(m_local_position, 1.0f));
    if (m_parent) {
        m_parent->refresh_transform();
        const TransformCache& p = m_parent->m_transform;
        // Both are affine (last row 0 0 0 1): the product is the 3 x 3 parts' product and a moved translation.
        const glm::mat3 pr(p.world);
        t.world = glm::mat4(glm::vec4(pr * glm::vec3(local[0]), 0.0f), glm::vec4(pr * glm::vec3(local[1]), 0.0f),
                            glm::vec4(pr * glm::vec3(local[2]), 0.0f),
                            glm::vec4(pr * m_local_position + glm::vec3(p.world[3]), 1.0f));
        t.world_rotation = p.world_rotation * m_local_rotation;
        // Multiplied axis by axis, so it can differ from the column lengths of the matrix: under a
        // parent scaled (2, 1, 1), a child turned 90 degrees about z reads (2, 1, 1) while its
        // columns measure (1, 2, 1).
        t.world_scale = p.world_scale * m_local_scale;
        t.world_position = glm::vec3(p.world * glm::vec4(m_local_position, 1.0f));
    } else {
        t.world = local;
        t.world_rotation = m_local_rotation;
        t.world_scale = m_local_scale;
        t.world_position = m_local_position;
    }
    t.inverse_linear_valid = false;
    t.version = ++g_transform_version;
    t.stale = Stale::None;
}

void SceneObject::set_world_position(const glm::vec3& position) {
    if (!m_parent) {
        set_local_position(position);
        return;
    }
    // The parent's world is affine: its inverse is the inverse of the 3 x 3 part after the translation.
    const glm::mat4& parent = m_parent->world_matrix();
    // Taken after world_matrix(), which may have just cleared the valid flag. The inverse is kept
    // in the parent, so siblings placed one after another share it.
    TransformCache& p = m_parent->m_transform;
    if (!p.inverse_linear_valid) {
        p.inverse_linear = glm::inverse(glm::mat3(parent));
        p.inverse_linear_valid = true;
    }
    // With an unrotated parent at x = 10 scaled by 2, a world x of 14 becomes (14 - 10) * 0.5 = 2.
    set_local_position(p.inverse_linear * (position - glm::vec3(parent[3])));
}

void SceneObject::set_world_rotation(const glm::quat& rotation) {
    // Undoes the parent's turn first: under a parent at 30 degrees, a wanted 90 about the same
    // axis gives a local 60.
    set_local_rotation(m_parent ? glm::inverse(m_parent->world_rotation()) * rotation : rotation);
}

void SceneObject::rotate_local(const glm::vec3& axis, float degrees) {
    // The new turn multiplies on the right, which makes the axis the object's own; on the left it
    // would be the parent's. The axis may have any length but zero.
    set_local_rotation(m_local_rotation * glm::angleAxis(glm::radians(degrees), glm::normalize(axis)));
}

void SceneObject::adopt_component(std::unique_ptr<Component> component) {
    component->m_object = this;
    m_components.push_back(std::move(component));
}

void SceneObject::adopt_child(std::unique_ptr<SceneObject> child) {
    child->m_parent = this;
    // A world transform computed before the child had this parent would be out of date.
    child->mark_transform_dirty();
    child->set_scene_recursive(m_scene);
    child->refresh_in_hierarchy();
    m_children.push_back(std::move(child));
}

void SceneObject::attach_component(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    raw->m_object = this;
    // Stored before anything is raised, so the component can already be found on its object during
    // Create.
    m_components.push_back(std::move(component));
    World* w = world();
    if (w && m_scene && !m_scene->is_building() && active_in_hierarchy()) {
        w->raise(*raw, Lifecycle::Create);
        // Both conditions are read after Create, so a component that was turned off or whose
        // object was hidden during it gets no Enable.
        if (raw->m_enabled && active_in_hierarchy()) w->raise(*raw, Lifecycle::Enable);
    }
}

}  // namespace engine
