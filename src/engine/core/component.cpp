// Components: enabled state, and their routines and delayed calls, which the world's scheduler keeps.
#include "engine/core/component.h"

#include <cxxabi.h>

#include <cassert>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/core/log.h"

namespace engine {
namespace {

// "Ball_Controll" for a log line, not the compiler's mangled name.
std::string class_name(const Component& component) {
    const char* mangled = typeid(component).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> readable(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                   std::free);
    return status == 0 && readable ? readable.get() : mangled;
}

}  // namespace

World& Component::world() const {
    World* w = m_object ? m_object->world() : World::find_current();
    assert(w && "component used without a world: call World::make_current() first");
    return *w;
}

bool Component::is_active_and_enabled() const {
    return m_enabled && m_object && m_object->active_in_hierarchy() && !m_object->is_destroy_pending();
}

Component::~Component() {
    // Torn down without being hidden first (the world going): leave the frame's lists.
    if (m_listed_in) m_listed_in->unlist(*this);
}

void Component::set_enabled(bool enabled) {
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    if (!m_object || !m_object->scene() || m_object->scene()->is_building() || !m_object->active_in_hierarchy())
        return;
    World& w = world();
    if (enabled) {
        w.raise(*this, Lifecycle::Create);
        w.raise(*this, Lifecycle::Enable);
    } else {
        w.raise(*this, Lifecycle::Disable);
    }
}

void Component::start_routine(Routine routine, std::string name) {
    if (!routine.valid()) return;
    if (!is_active_and_enabled()) {
        log::error("Routine not started: the object '" + (m_object ? m_object->name() : std::string()) +
                   "' is hidden");
        return;
    }
    world().m_scheduler.start_routine(*this, std::move(routine), std::move(name));
}

void Component::stop_routine(const std::string& name) { world().m_scheduler.stop_routines(this, &name); }
void Component::stop_all_routines() { world().m_scheduler.stop_routines(this, nullptr); }

void Component::register_call(const std::string& name, std::function<void()> call) {
    m_calls[name] = std::move(call);
}

void Component::invoke(const std::string& name, float delay_seconds) {
    // Checked here, where the misspelling is, rather than seconds later when the call falls due.
    if (!m_calls.contains(name)) {
        log_missing_call(name);
        return;
    }
    world().m_scheduler.invoke(*this, name, delay_seconds);
}
void Component::cancel_invoke(const std::string& name) { world().m_scheduler.cancel_invoke(*this, name); }
bool Component::is_invoking(const std::string& name) const { return world().m_scheduler.is_invoking(*this, name); }

void Component::log_missing_call(const std::string& name) const {
    log::error("Trying to Invoke method: " + class_name(*this) + "." + name + " couldn't be called: the object '" +
               (m_object ? m_object->name() : std::string()) + "' has no call registered as \"" + name + "\".");
}

void Component::call_by_name(const std::string& name) {
    auto it = m_calls.find(name);
    if (it == m_calls.end()) {
        log_missing_call(name);
        return;
    }
    // Copy first: the call may register or replace calls.
    auto call = it->second;
    call();
}

}  // namespace engine
