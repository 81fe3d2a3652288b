// Base of every behaviour attached to a scene object, with its lifecycle, routines and delayed calls.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>

#include "engine/core/handle.h"
#include "engine/core/routine.h"

namespace engine {

class SceneObject;
class World;
class RefMap;
class Collider;

// Lifecycle, in the order the engine calls it (see World::step for the frame):
//   on_create   once, the first time the object is live and shown in the hierarchy;
//   on_enable   each time it becomes shown in the hierarchy (right after on_create the first time);
//   on_start    once, before its first on_update;
//   on_update   every frame while shown;  on_late_update after the frame's tweens;
//   on_disable  each time it stops being shown (also before on_destroy);
//   on_destroy  once, when the object is destroyed;
//   on_app_pause(bool) / on_app_quit   app sent to background or back / quitting;
//   on_trigger_enter(other)   another collider entered a trigger volume of this object.
// When a scene or a copy is built, every component gets on_create before any gets on_enable.
// on_create, on_enable, on_disable and on_destroy go through World::raise, which keeps them in this order and
// the frame's lists up to date. The others are made where they happen: on_start, on_update and on_late_update by
// World::step, on_app_pause and on_app_quit by the app events, on_trigger_enter by the trigger checks. Every
// call, wherever it is made, turns what its handler throws into one log line.
enum class Lifecycle { Create, Enable, Disable, Destroy };

// Which every-frame calls a class overrides; the frame calls only the components that have them.
struct FrameCalls {
    bool update = true;
    bool late_update = true;
};

class Component : public Tracked {
public:
    Component() = default;
    // Copies take the fields of the source but none of its runtime state (owner, routines, calls).
    Component(const Component& other) : Tracked(other), m_enabled(other.m_enabled) {}
    Component& operator=(const Component&) = delete;
    ~Component() override;

    SceneObject* object() const { return m_object; }
    World& world() const;

    bool enabled() const { return m_enabled; }
    void set_enabled(bool enabled);
    // Shown in the hierarchy and enabled.
    bool is_active_and_enabled() const;

    virtual void on_create() {}
    virtual void on_enable() {}
    virtual void on_start() {}
    virtual void on_update() {}
    virtual void on_late_update() {}
    virtual void on_disable() {}
    virtual void on_destroy() {}
    virtual void on_app_pause(bool /*paused*/) {}
    virtual void on_app_quit() {}
    virtual void on_trigger_enter(Collider& /*other*/) {}

    // Deep copy support: a new component with this one's field values.
    virtual std::unique_ptr<Component> clone() const = 0;
    // ComponentOf answers this from the class itself; a hand-written class gets every call.
    virtual FrameCalls frame_calls() const { return {}; }
    // After a copy: point fields that referred into the template's tree at the copy's objects.
    virtual void remap(const RefMap& /*map*/) {}

    // Routines run on this component until they end, are stopped, or the component is hidden or destroyed.
    // The routine runs at once up to its first wait. An empty name cannot be stopped by name.
    void start_routine(Routine routine, std::string name = {});
    void stop_routine(const std::string& name);
    void stop_all_routines();

    // Delayed calls by name: register the callable (usually in on_create), then invoke it later. Invoking a
    // name that is not registered logs an error naming this component and the name, and queues nothing.
    void register_call(const std::string& name, std::function<void()> call);
    void invoke(const std::string& name, float delay_seconds);
    void cancel_invoke(const std::string& name);
    bool is_invoking(const std::string& name) const;
    // Runs the call registered under name now; logs an error when none is.
    void call_by_name(const std::string& name);

private:
    friend class SceneObject;
    friend class World;

    void log_missing_call(const std::string& name) const;

    SceneObject* m_object = nullptr;
    bool m_enabled = true;
    bool m_created = false;
    bool m_enabled_called = false;  // on_enable ran and on_disable has not yet
    bool m_started = false;
    // Places in the world's lists of components that update / late-update while shown; -1 when not listed.
    int m_update_slot = -1;
    int m_late_update_slot = -1;
    World* m_listed_in = nullptr;
    std::map<std::string, std::function<void()>> m_calls;
};

// Gives a component class its clone(): derive as `class Foo : public engine::ComponentOf<Foo>`.
template <class T, class Base = Component>
class ComponentOf : public Base {
public:
    std::unique_ptr<Component> clone() const override {
        return std::make_unique<T>(static_cast<const T&>(*this));
    }
    // A class that does not override a call still names the base's function through its own name.
    FrameCalls frame_calls() const override {
        return {!std::is_same_v<decltype(&T::on_update), void (Component::*)()>,
                !std::is_same_v<decltype(&T::on_late_update), void (Component::*)()>};
    }
};

}  // namespace engine
