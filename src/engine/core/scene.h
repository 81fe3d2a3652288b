// A scene: the root objects it owns, and the registry of scenes that can be loaded by index or by name.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class SceneObject;
class World;

class Scene {
public:
    Scene(World& world, std::string name, int build_index);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return m_name; }
    int build_index() const { return m_build_index; }
    World& world() const { return m_world; }

    // Creates a root object of this scene. While the scene is being built nothing is raised yet.
    SceneObject* create_object(std::string name);
    const std::vector<std::unique_ptr<SceneObject>>& roots() const { return m_roots; }
    SceneObject* find_root(const std::string& name) const;
    // True while the scene's factory runs: lifecycle calls wait until the whole scene stands.
    bool is_building() const { return m_building; }

private:
    friend class World;
    friend class SceneObject;

    std::unique_ptr<SceneObject> take_root(SceneObject* object);
    void adopt_root(std::unique_ptr<SceneObject> object);

    World& m_world;
    std::string m_name;
    int m_build_index;
    bool m_building = false;
    std::vector<std::unique_ptr<SceneObject>> m_roots;
};

// Builds the objects of a scene (standing in for an authored scene file).
using SceneFactory = std::function<void(Scene&)>;

struct SceneEntry {
    int build_index = 0;
    std::string name;
    SceneFactory build;
};

}  // namespace engine
