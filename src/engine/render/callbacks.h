// Lists of handlers bound to components or objects (button clicks, animation events) that follow copies.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/ref_map.h"

namespace engine {

class Component;
class SceneObject;

// A handler bound to a component calls that component's method; in a copy of the tree (World::instantiate)
// remap() re-points it at the copy's counterpart, so a copied song row's button calls the copied row.
// Handlers whose target has been destroyed are skipped. Plain handlers (no target) are called as they are.
class Callbacks {
public:
    template <class T>
    void add(T* target, void (T::*method)()) {
        Component* c = target;
        add_entry(c, nullptr, [method](Component* t, SceneObject*) { (static_cast<T*>(t)->*method)(); });
    }
    // A method with one argument bound now, e.g. a star button's index.
    template <class T, class Arg, class Value>
    void add(T* target, void (T::*method)(Arg), Value value) {
        Component* c = target;
        add_entry(c, nullptr, [method, value](Component* t, SceneObject*) { (static_cast<T*>(t)->*method)(value); });
    }
    // Shows or hides an object (a button that closes its panel).
    void add_set_active(SceneObject* target, bool active);
    // A plain handler: not re-pointed in copies, so it should not capture objects of a template.
    void add(std::function<void()> handler);

    void clear() { m_entries.reset(); }
    std::size_t size() const { return m_entries ? m_entries->size() : 0; }
    bool empty() const { return size() == 0; }

    // Runs every handler in the order added. An exception from one is logged as "Crash : <what>" and the
    // rest still run. Handlers may add or clear handlers; that takes effect from the next invoke().
    void invoke() const;
    void remap(const RefMap& map);

private:
    using Call = std::function<void(Component*, SceneObject*)>;
    struct Entry {
        Component* component = nullptr;
        SceneObject* object = nullptr;
        Handle<Component> component_alive;
        Handle<SceneObject> object_alive;
        Call call;
        std::function<void()> plain;
    };
    void add_entry(Component* component, SceneObject* object, Call call);
    // The list to change: a copy when an invoke() (or a copy of this list) still walks the present one.
    std::vector<Entry>& writable();

    // Shared, never changed in place once shared: invoke() walks its own reference while handlers change the
    // list, and copying a list (an animation's events) copies no handler.
    std::shared_ptr<std::vector<Entry>> m_entries;
};

}  // namespace engine
