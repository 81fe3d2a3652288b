// Handler lists that follow copies of their targets.
#include "engine/render/callbacks.h"

#include <exception>
#include <string>

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/core/log.h"

namespace engine {

// Keeps handler lists that are cheap to copy: copies share one vector until somebody changes
// theirs. Every change to the entries goes through writable(), which makes the vector when missing
// and clones it when shared, while invoke() holds a reference of its own. A handler that adds
// another during invoke() therefore finds a use count of at least 2 and writes to a clone.
std::vector<Callbacks::Entry>& Callbacks::writable() {
    if (!m_entries) {
        m_entries = std::make_shared<std::vector<Entry>>();
    } else if (m_entries.use_count() > 1) {
        m_entries = std::make_shared<std::vector<Entry>>(*m_entries);
    }
    return *m_entries;
}

void Callbacks::add_entry(Component* component, SceneObject* object, Call call) {
    Entry e;
    e.component = component;
    e.object = object;
    e.component_alive = Handle<Component>(component);
    e.object_alive = Handle<SceneObject>(object);
    e.call = std::move(call);
    writable().push_back(std::move(e));
}

void Callbacks::add_set_active(SceneObject* target, bool active) {
    add_entry(nullptr, target, [active](Component*, SceneObject* o) { o->set_active(active); });
}

void Callbacks::add(std::function<void()> handler) {
    Entry e;
    e.plain = std::move(handler);
    writable().push_back(std::move(e));
}

void Callbacks::invoke() const {
    // A handler may clear or refill this list (a row rebinding its button): that makes a new list, this one
    // stays as it was while it is walked.
    if (!m_entries) return;
    const std::shared_ptr<const std::vector<Entry>> entries = m_entries;
    for (const Entry& e : *entries) {
        try {
            if (e.plain) {
                e.plain();
            } else if (e.component) {
                // The raw pointer only tells which kind of entry this is; the call uses the
                // pointer from the handle, which is null once the target is gone. An entry added
                // with a null target matches no branch and is skipped.
                if (Component* c = e.component_alive.get()) e.call(c, nullptr);
            } else if (e.object) {
                if (SceneObject* o = e.object_alive.get()) e.call(nullptr, o);
            }
        } catch (const std::exception& ex) {
            log::error(std::string("Crash : ") + ex.what());
        } catch (...) {
            log::error("Crash : unknown exception");
        }
    }
}

void Callbacks::remap(const RefMap& map) {
    if (!m_entries) return;
    // Going through writable() first keeps the original's list untouched when a copy is
    // re-pointed. The handle is rebuilt with the pointer, or invoke() would still reach the old
    // target.
    for (Entry& e : writable()) {
        if (e.component) {
            map.remap(e.component);
            e.component_alive = Handle<Component>(e.component);
        }
        if (e.object) {
            map.remap(e.object);
            e.object_alive = Handle<SceneObject>(e.object);
        }
    }
}

}  // namespace engine
