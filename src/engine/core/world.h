// The world: scenes, objects, the frame loop, time, input, and the scheduler and systems each frame runs.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <array>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/frame_system.h"
#include "engine/core/handle.h"
#include "engine/core/input.h"
#include "engine/core/scene.h"
#include "engine/core/scheduler.h"
#include "engine/core/time.h"

namespace engine {

class SceneObject;
class RefMap;
class TweenSystem;
class Physics;
class AudioOutput;
class UiEvents;

// A scene load requested during a frame; it happens at the end of that frame.
class SceneLoad {
public:
    bool is_done() const { return m_done; }
    const std::string& scene_name() const { return m_name; }

private:
    friend class World;
    std::string m_name;
    int m_index = -1;
    bool m_done = false;
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world game code runs in; set by the backend (or a test) for the world's lifetime.
    static World& current();
    static World* find_current() { return s_current; }
    void make_current();

    Time time;
    Input input;
    Screen screen;

    // Scenes. Loading replaces every loaded scene; objects that survive scene loads stay.
    void register_scene(SceneEntry entry);
    std::shared_ptr<SceneLoad> load_scene(const std::string& name);
    std::shared_ptr<SceneLoad> load_scene(int build_index);
    // Loads at once, outside a frame (start-up and tests).
    Scene& load_scene_now(const std::string& name);
    Scene& load_scene_now(int build_index);
    Scene* active_scene() const;
    Scene* find_scene(const std::string& name) const;
    // An empty scene for tests and tools; it becomes the active scene.
    Scene& create_scene(std::string name);

    // Objects. Created objects go into the active scene (or under parent).
    SceneObject* create_object(std::string name, SceneObject* parent = nullptr);
    // A deep copy of a template's tree with its components and their field values; references into the
    // template's tree point at the copy's objects. Raises creation and shown on the copy when it is shown.
    SceneObject* instantiate(const SceneObject& original, SceneObject* parent = nullptr);
    SceneObject* instantiate(const SceneObject& original, const glm::vec3& world_position,
                             const glm::quat& world_rotation, SceneObject* parent = nullptr);
    // Removal happens at the end of the frame; "hidden" and "destroyed" are raised then.
    void destroy(SceneObject* object);
    // Destroys every object of every scene now, survivors too, each hidden then destroyed. The world's
    // destructor does it; a backend does it first, while the services its objects use still stand.
    void destroy_all_objects();
    void keep_across_loads(SceneObject* object);
    SceneObject* find_object(const std::string& name) const;
    // '/'-separated path from a root object's name.
    SceneObject* find_path(const std::string& path) const;

    // The first component of class T that is shown and enabled, searching every loaded scene.
    template <class T>
    T* find_active_component() const {
        T* found = nullptr;
        for_each_component([&](Component& c) {
            if (found) return;
            if (auto* t = dynamic_cast<T*>(&c); t && c.is_active_and_enabled()) found = t;
        });
        return found;
    }
    void for_each_component(const std::function<void(Component&)>& visit) const;
    void for_each_root(const std::function<void(SceneObject&)>& visit) const;

    // One frame of delta seconds (unscaled); never called from inside a frame. The order is fixed:
    //   1. time and the audio clock advance; frame-start hooks deliver finished loads and service results;
    //   2. input: UI presses and clicks (the backend has fed this frame's events into `input`);
    //   3. first-frame calls, then every-frame calls;
    //   4. routines that are due, then delayed calls that are due;
    //   5. tweens (completion callbacks run here), then late every-frame calls;
    //   6. trigger checks ("entered");
    //   7. deferred destruction and scene loads;
    // rendering follows, outside the world, by the backend.
    void step(double delta_seconds);
    // True while step() runs: things started now start at this frame's time.
    bool in_step() const { return m_in_step; }

    // The one path of the calls that change a component's state (creation, shown, hidden, destroyed): keeps
    // each to its place in the documented order (a call whose state is already reached does nothing), keeps the
    // frame's lists of updating components up to date, and turns an exception from the handler into one log
    // line. The frame's own calls (start, update, late update), the app events and trigger entries are made by
    // the phase that runs them, each guarded the same way.
    void raise(Component& component, Lifecycle what);

    // App events from the backend. While the app is paused (sent to the background, the window unfocused or
    // minimised) step() does nothing: no game time, routines, tweens, countdowns or audio clock advance, and
    // the audio output holds every sound; resuming continues exactly where it stopped. Pausing raises
    // "app paused" before the sound stops, resuming raises it after the sound is back; repeats are ignored.
    void app_paused(bool paused);
    bool app_is_paused() const { return m_app_paused; }
    void app_quits();
    // The one quit flag: the game's request (engine::request_quit) and "app quits" both set it, and the
    // backend's frame loop ends after the frame that sees it. Atomic: a service callback may ask from its thread.
    bool quit_requested() const { return m_quit_requested.load(); }
    void request_quit() { m_quit_requested.store(true); }
    void clear_quit_request() { m_quit_requested.store(false); }

    // The systems of the layers above core, made on first use (each is defined in its own layer).
    TweenSystem& tweens();
    Physics& physics();
    UiEvents& ui_events();
    AudioOutput& audio() const;
    // Set by the backend; its clock advances at the start of every frame.
    void set_audio_output(AudioOutput* output);
    bool has_audio_output() const { return m_audio != nullptr; }
    // Runs at the start of every frame, after time advances (the backend delivers finished loads and
    // service callbacks here). Returns an id for remove_frame_start_hook.
    int add_frame_start_hook(std::function<void()> hook);
    void remove_frame_start_hook(int id);

    int next_instance_id() { return m_next_instance_id++; }
    // Unique per world in the process (a new test's world never shares one with an old world).
    unsigned long long serial() const { return m_serial; }

private:
    friend class Component;
    friend class SceneObject;

    // The phases run by a system of an upper layer, in the order of the frame.
    enum class SystemPhase { Input, Tweens, Triggers, Count };
    template <class T>
    T& system(SystemPhase phase) {
        auto& slot = m_systems[static_cast<std::size_t>(phase)];
        if (!slot) slot = std::make_unique<T>(*this);
        return static_cast<T&>(*slot);
    }
    void run_system(SystemPhase phase, double seconds) {
        if (auto& slot = m_systems[static_cast<std::size_t>(phase)]) slot->run_phase(seconds);
    }

    void run_starts();
    void run_updates();
    void run_late_updates();
    template <class Call>
    void walk_listed(const std::vector<Component*>& listed, const char* what, Call call);
    void queue_start(Component& component) { m_pending_start.emplace_back(&component); }
    // The frame's lists of shown components that update; holes left by components that went are closed between
    // frames, so nothing moves while a list is walked.
    void list(Component& component);
    void unlist(Component& component);
    void compact_lists();
    void flush_destroyed();
    void perform_scene_load();
    Scene& build_scene(const SceneEntry& entry);
    const SceneEntry* find_entry(const std::string& name) const;
    const SceneEntry* find_entry(int index) const;
    // Raises creation, then shown, on every live component of a newly built tree that is shown.
    void activate_tree(SceneObject& root);
    // Raises hidden on every component of a subtree that is no longer shown.
    void deactivate_tree(SceneObject& root);
    void collect_components(SceneObject& object, std::vector<Handle<Component>>& out, bool shown_only) const;
    // A reused list for one walk of a subtree; walks nest (a handler may show or hide another tree).
    class ScratchList;
    std::vector<Handle<Component>>& borrow_scratch();
    void return_scratch();
    void destroy_now(SceneObject& object);
    static std::unique_ptr<SceneObject> copy_tree(const SceneObject& source, RefMap& map,
                                                  std::vector<Component*>& made);

    std::vector<SceneEntry> m_entries;
    std::vector<std::unique_ptr<Scene>> m_scenes;  // [0] holds the objects that survive scene loads
    std::shared_ptr<SceneLoad> m_pending_load;
    Scheduler m_scheduler;  // the components' routines and delayed calls
    std::vector<Handle<Component>> m_pending_start;
    std::vector<Handle<Component>> m_starting;  // the pending list being started; kept for its capacity
    std::vector<Component*> m_updating;       // shown components whose class overrides on_update
    std::vector<Component*> m_late_updating;  // ... on_late_update
    bool m_list_holes = false;
    std::deque<std::vector<Handle<Component>>> m_scratch;  // kept for their capacity; a deque never moves them
    std::size_t m_scratch_depth = 0;
    static inline World* s_current = nullptr;  // asked many times a frame (every singleton lookup)
    std::vector<Handle<SceneObject>> m_destroy_queue;
    std::array<std::unique_ptr<FrameSystem>, static_cast<std::size_t>(SystemPhase::Count)> m_systems;
    AudioOutput* m_audio = nullptr;
    FrameSystem* m_audio_clock = nullptr;  // the same output, as the frame sees it
    std::vector<std::pair<int, std::function<void()>>> m_start_hooks;
    int m_next_hook_id = 1;
    int m_next_instance_id = 1;
    unsigned long long m_serial = 0;
    std::atomic<bool> m_quit_requested{false};
    bool m_app_paused = false;
    bool m_in_step = false;
};

}  // namespace engine
