// A scene object: name, shown state, transform, children and components.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"

namespace engine {

class Component;
class Scene;
class World;

class SceneObject : public Tracked {
public:
    explicit SceneObject(std::string name);
    ~SceneObject() override;
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    const std::string& name() const { return m_name; }
    void set_name(std::string name) { m_name = std::move(name); }
    int instance_id() const { return m_instance_id; }

    // Shown state of this object alone, and "shown in the hierarchy": itself and every parent shown.
    bool active_self() const { return m_active_self; }
    bool active_in_hierarchy() const { return m_active_in_hierarchy; }
    // Raises "shown" / "hidden" on every component whose hierarchy state changes.
    void set_active(bool active);

    SceneObject* parent() const { return m_parent; }
    std::size_t child_count() const { return m_children.size(); }
    // Children by index, in the order they were added. Asserts on a bad index.
    SceneObject* child(std::size_t index) const;
    SceneObject* find_child(std::string_view name) const;
    // A path of child names separated by '/', relative to this object.
    SceneObject* find_path(std::string_view path) const;
    SceneObject* create_child(std::string name);
    // Moves this object under new_parent (null: to the root of its scene). keep_world keeps its world transform.
    void set_parent(SceneObject* new_parent, bool keep_world = true);
    const std::vector<std::unique_ptr<SceneObject>>& children() const { return m_children; }

    // Transform. Local values are relative to the parent; rotation as a quaternion. Every change goes through
    // a setter, which marks this object and its subtree for a new world transform on the next read.
    const glm::vec3& local_position() const { return m_local_position; }
    const glm::quat& local_rotation() const { return m_local_rotation; }
    const glm::vec3& local_scale() const { return m_local_scale; }
    void set_local_position(const glm::vec3& position);
    void set_local_rotation(const glm::quat& rotation);
    void set_local_scale(const glm::vec3& scale);

    // World values are cached and made again only after a change of a local value, of the parent or of any
    // parent's local value, so reading them is cheap every frame.
    const glm::mat4& world_matrix() const {
        refresh_transform();
        return m_transform.world;
    }
    // A number that changes with every new world matrix of this object, read with it (after world_matrix()):
    // a value made from the world transform can be kept until it changes.
    unsigned long long transform_version() const { return m_transform.version; }
    glm::vec3 world_position() const {
        if (!m_parent) return m_local_position;
        refresh_transform();
        return m_transform.world_position;
    }
    void set_world_position(const glm::vec3& position);
    glm::quat world_rotation() const {
        if (!m_parent) return m_local_rotation;
        refresh_transform();
        return m_transform.world_rotation;
    }
    void set_world_rotation(const glm::quat& rotation);
    glm::vec3 world_scale() const {
        if (!m_parent) return m_local_scale;
        refresh_transform();
        return m_transform.world_scale;
    }
    // Rotates about the object's own axis by degrees.
    void rotate_local(const glm::vec3& axis, float degrees);

    // Components. add_component raises "at creation" and "shown" at once when the object is live and shown.
    template <class T, class... Args>
    T* add_component(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = component.get();
        attach_component(std::move(component));
        return raw;
    }
    template <class T>
    T* get_component() const {
        for (auto& c : m_components)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    // Searches this object and its descendants, depth first.
    template <class T>
    T* get_component_in_children(bool include_hidden = true) const;
    const std::vector<std::unique_ptr<Component>>& components() const { return m_components; }

    // Survival across scene loads.
    bool survives_scene_load() const { return m_survives; }

    Scene* scene() const { return m_scene; }
    World* world() const;  // below: asked many times a frame
    bool is_destroy_pending() const { return m_destroy_pending; }

private:
    friend class World;
    friend class Scene;

    void attach_component(std::unique_ptr<Component> component);
    // Used while copying a tree that is not in a scene yet: no lifecycle calls.
    void adopt_component(std::unique_ptr<Component> component);
    void adopt_child(std::unique_ptr<SceneObject> child);
    void set_scene_recursive(Scene* scene);
    // Walks this subtree calling "shown"/"hidden" after a hierarchy change.
    void propagate_active(bool now_active);
    // Recomputes the cached "shown in the hierarchy" of this subtree after its own or a parent's change.
    void refresh_in_hierarchy();
    // How much of a cached world transform is out of date: a move alone leaves every rotation and scale below
    // as they were, so only the translations are made again.
    enum class Stale : unsigned char { None, Translation, All };
    // Marks this object's world transform and its whole subtree's as out of date. A stale object's descendants
    // are all at least as stale, so the walk stops at one that already is.
    void mark_transform_dirty(Stale stale = Stale::All);
    // Brings the cached world transform up to date with the local values and the parent chain.
    void refresh_transform() const {
        if (m_transform.stale != Stale::None) make_transform();
    }
    void make_transform() const;

    struct TransformCache {
        glm::mat4 world{1.0f};
        glm::quat world_rotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 world_scale{1.0f};
        // The parent's world matrix applied to the local position as a 4 x 4 product, which rounds a little
        // differently from the matrix's own translation: what world_position() has always answered.
        glm::vec3 world_position{0.0f};
        // The inverse of the 3 x 3 part, for setting a child's world position; made on first use after a
        // rotation or scale changed (a move leaves it as it was).
        glm::mat3 inverse_linear{1.0f};
        bool inverse_linear_valid = false;
        unsigned long long version = 0;  // 0: never computed
        Stale stale = Stale::All;
    };

    std::string m_name;
    int m_instance_id = 0;
    bool m_active_self = true;
    bool m_active_in_hierarchy = true;  // m_active_self and every parent's
    bool m_survives = false;
    bool m_destroy_pending = false;
    SceneObject* m_parent = nullptr;
    Scene* m_scene = nullptr;
    std::vector<std::unique_ptr<SceneObject>> m_children;
    std::vector<std::unique_ptr<Component>> m_components;
    glm::vec3 m_local_position{0.0f};
    glm::quat m_local_rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 m_local_scale{1.0f};
    mutable TransformCache m_transform;
};

inline World* SceneObject::world() const { return m_scene ? &m_scene->world() : World::find_current(); }

template <class T>
T* SceneObject::get_component_in_children(bool include_hidden) const {
    if (!include_hidden && !active_in_hierarchy()) return nullptr;
    if (auto* t = get_component<T>()) return t;
    for (auto& c : m_children)
        if (auto* t = c->get_component_in_children<T>(include_hidden)) return t;
    return nullptr;
}

}  // namespace engine
