// Base of the play-screen components that exist once: Singleton<T>::Instance() finds or creates the one T,
// Singleton<T>::Find() only finds it. Main thread only, like the world they search (reports of other threads are
// handed to the main loop first), so the cached answer is read without a lock.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/io/log.h"

namespace detail {

// The class name of T as the game prints it ("Game_Manager"), taken from the compiler's signature text.
template <class T>
std::string type_name() {
    std::string_view f = __PRETTY_FUNCTION__;
    auto start = f.find("T = ") + 4;
    auto end = f.find_first_of(";]", start);
    return std::string(f.substr(start, end - start));
}

}  // namespace detail

// Derive as `class Game_Manager : public Singleton<Game_Manager>`. A subclass that overrides on_destroy or
// on_app_quit calls this base's version too, so shutting down is noticed.
template <class T>
class Singleton : public engine::ComponentOf<T> {
public:
    // The one T: found among the shown objects of the loaded scenes, or made on a new object named
    // "<T> (Singleton)" that survives scene loads. Null, with a warning, once the app is shutting down.
    static T* Instance() {
        // Asked many times a frame: the found one is answered without the search's code around it.
        State& s = state();
        if (T* found = s.m_Instance.get(); found && !s.m_ShuttingDown) return found;
        return find_or_make(s);
    }

    // The one T if it exists (cached, or found among the shown objects of the loaded scenes); never makes one.
    // For code that only watches the play screen (the autoplayer, the sync meter, the window's song clock):
    // asking Instance() before the play scene is loaded would make an empty T.
    static T* Find() {
        State& s = state();
        if (s.m_ShuttingDown) return nullptr;
        if (!s.m_Instance) s.m_Instance = engine::Handle<T>(engine::World::current().template find_active_component<T>());
        return s.m_Instance.get();
    }

    void on_app_quit() override { state().m_ShuttingDown = true; }
    void on_destroy() override { state().m_ShuttingDown = true; }

private:
    // Static per T, and belonging to one app run: a new world (a new test) starts afresh.
    struct State {
        bool m_ShuttingDown = false;
        engine::Handle<T> m_Instance;
        unsigned long long m_world = 0;
    };

    [[gnu::noinline]] static T* find_or_make(State& s) {
        if (s.m_ShuttingDown) {
            engine::log::warning("[Singleton] Instance '" + detail::type_name<T>() +
                                 "' already destroyed. Returning null.");
            return nullptr;
        }
        if (!s.m_Instance) {
            engine::World& world = engine::World::current();
            s.m_Instance = engine::Handle<T>(world.template find_active_component<T>());
            if (!s.m_Instance) {
                engine::SceneObject* holder = world.create_object(detail::type_name<T>() + " (Singleton)");
                s.m_Instance = engine::Handle<T>(holder->add_component<T>());
                world.keep_across_loads(holder);
            }
        }
        return s.m_Instance.get();
    }

    static State& state() {
        static State s;
        const engine::World* world = engine::World::find_current();
        unsigned long long current = world ? world->serial() : 0;
        if (s.m_world != current) {
            s.m_world = current;
            s.m_ShuttingDown = false;
            s.m_Instance = nullptr;
        }
        return s;
    }
};
