// Maps the objects and components of a template's tree to those of its copy.
#pragma once

#include <unordered_map>

namespace engine {

class SceneObject;
class Component;

class RefMap {
public:
    void add(const void* from, void* to) { m_map[from] = to; }

    // Points ref at the copy's counterpart when it referred into the template's tree; leaves it otherwise.
    template <class T>
    void remap(T*& ref) const {
        if (!ref) return;
        auto it = m_map.find(static_cast<const void*>(ref));
        if (it != m_map.end()) ref = static_cast<T*>(it->second);
    }
    template <class Container>
    void remap_all(Container& refs) const {
        for (auto& r : refs) remap(r);
    }

private:
    std::unordered_map<const void*, void*> m_map;
};

}  // namespace engine
