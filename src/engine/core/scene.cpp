// Scenes own their root objects.
#include "engine/core/scene.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace engine {

// Keeps each root object in a unique_ptr, stamping this scene on the whole subtree that
// create_object or adopt_root puts in and giving ownership back through take_root.
Scene::Scene(World& world, std::string name, int build_index)
    : m_world(world), m_name(std::move(name)), m_build_index(build_index) {}

Scene::~Scene() = default;

SceneObject* Scene::create_object(std::string name) {
    auto object = std::make_unique<SceneObject>(std::move(name));
    SceneObject* raw = object.get();
    raw->set_scene_recursive(this);
    m_roots.push_back(std::move(object));
    return raw;
}

// A root waiting for destruction is skipped, so a later one of the same name is still found.
SceneObject* Scene::find_root(const std::string& name) const {
    for (auto& r : m_roots)
        if (r->name() == name && !r->is_destroy_pending()) return r.get();
    return nullptr;
}

// Returns null, with the list unchanged, when the object is not a root here; otherwise the caller
// becomes its owner.
std::unique_ptr<SceneObject> Scene::take_root(SceneObject* object) {
    auto it = std::find_if(m_roots.begin(), m_roots.end(), [&](auto& p) { return p.get() == object; });
    if (it == m_roots.end()) return nullptr;
    auto owned = std::move(*it);
    m_roots.erase(it);
    return owned;
}

void Scene::adopt_root(std::unique_ptr<SceneObject> object) {
    object->set_scene_recursive(this);
    m_roots.push_back(std::move(object));
}

}  // namespace engine
