// The world: scene loading, objects, the lifecycle calls and the frame loop.
#include "engine/core/world.h"

#include <algorithm>
#include <cassert>
#include <exception>

#include "engine/core/component.h"
#include "engine/core/guarded.h"
#include "engine/core/ref_map.h"
#include "engine/core/scene_object.h"
#include "engine/core/log.h"

namespace engine {
namespace {

// No exception of the game's escapes a frame handler; it becomes one log line.
using detail::guarded;

}  // namespace

namespace detail {
double current_game_time() {
    const World* w = World::find_current();
    return w ? w->time.time : 0.0;
}
long long current_frame() {
    const World* w = World::find_current();
    return w ? w->time.frame_count : 0;
}
}  // namespace detail

World::World() : m_scheduler(time) {
    static unsigned long long next_serial = 1;
    m_serial = next_serial++;
    if (!s_current) s_current = this;
    m_scenes.push_back(std::make_unique<Scene>(*this, "DontDestroyOnLoad", -1));
    m_updating.reserve(256);
    m_late_updating.reserve(64);
}

World::~World() {
    // Routines first: their frames may hold handles into objects.
    m_scheduler.end_routines();
    destroy_all_objects();
    for (auto& system : m_systems)
        if (system) system->release();
    // Whatever is left goes without being hidden: it leaves the lists here, not one by one.
    for (auto* lst : {&m_updating, &m_late_updating})
        for (Component* c : *lst)
            if (c) c->m_update_slot = c->m_late_update_slot = -1, c->m_listed_in = nullptr;
    m_updating.clear();
    m_late_updating.clear();
    m_scenes.clear();
    if (s_current == this) s_current = nullptr;
}

World& World::current() {
    assert(s_current && "no current world: create a World (or a backend) first");
    return *s_current;
}
void World::make_current() { s_current = this; }

AudioOutput& World::audio() const {
    assert(m_audio && "no audio output: the backend sets one (World::set_audio_output)");
    return *m_audio;
}

// ---- scenes -------------------------------------------------------------------------------------

void World::register_scene(SceneEntry entry) { m_entries.push_back(std::move(entry)); }

const SceneEntry* World::find_entry(const std::string& name) const {
    for (auto& e : m_entries)
        if (e.name == name) return &e;
    return nullptr;
}
const SceneEntry* World::find_entry(int index) const {
    for (auto& e : m_entries)
        if (e.build_index == index) return &e;
    return nullptr;
}

std::shared_ptr<SceneLoad> World::load_scene(const std::string& name) {
    auto load = std::make_shared<SceneLoad>();
    load->m_name = name;
    m_pending_load = load;
    return load;
}

std::shared_ptr<SceneLoad> World::load_scene(int build_index) {
    auto load = std::make_shared<SceneLoad>();
    load->m_index = build_index;
    if (auto* e = find_entry(build_index)) load->m_name = e->name;
    m_pending_load = load;
    return load;
}

Scene& World::load_scene_now(const std::string& name) {
    const SceneEntry* entry = find_entry(name);
    assert(entry && "unknown scene name: register it with World::register_scene");
    return build_scene(*entry);
}

Scene& World::load_scene_now(int build_index) {
    const SceneEntry* entry = find_entry(build_index);
    assert(entry && "unknown build index: register the scene with World::register_scene");
    return build_scene(*entry);
}

void World::perform_scene_load() {
    if (!m_pending_load) return;
    auto load = std::move(m_pending_load);
    m_pending_load.reset();
    const SceneEntry* entry = load->m_index >= 0 ? find_entry(load->m_index) : find_entry(load->m_name);
    if (!entry) {
        const std::string what = load->m_index >= 0 ? "with build index " + std::to_string(load->m_index)
                                                    : "'" + load->m_name + "'";
        log::error("Scene " + what + " couldn't be loaded: it is not in the build list");
        load->m_done = true;
        return;
    }
    build_scene(*entry);
    load->m_done = true;
}

Scene& World::build_scene(const SceneEntry& entry) {
    // Unload every scene but the one of surviving objects.
    while (m_scenes.size() > 1) {
        auto& scene = m_scenes.back();
        // Callbacks of the unload may create objects in the scene that is going (it is still the active one);
        // they go through the same hidden / destroyed calls, so no collider or subscription is left behind.
        // The bound stops an object whose destruction always makes another.
        for (int pass = 0; pass < 8 && !scene->roots().empty(); ++pass) {
            for (auto& root : scene->roots()) destroy(root.get());
            flush_destroyed();
        }
        m_scenes.pop_back();
    }
    m_scenes.push_back(std::make_unique<Scene>(*this, entry.name, entry.build_index));
    Scene& scene = *m_scenes.back();
    const std::size_t kept_before = m_scenes.front()->roots().size();
    scene.m_building = true;
    // A factory that fails part-way still leaves a live scene of what it built.
    guarded("scene build", [&] { entry.build(scene); });
    scene.m_building = false;
    std::vector<SceneObject*> roots;
    for (auto& r : scene.roots()) roots.push_back(r.get());
    // Objects the factory marked to survive loads have moved to the surviving scene; they come to life too.
    const auto& kept = m_scenes.front()->roots();
    for (std::size_t i = kept_before; i < kept.size(); ++i) roots.push_back(kept[i].get());
    for (auto* r : roots) activate_tree(*r);
    return scene;
}

void World::destroy_all_objects() {
    // The scenes of this world, then the one of surviving objects, each through hidden / destroyed like a
    // scene load; the bound stops an object whose destruction always makes another.
    for (std::size_t i = m_scenes.size(); i-- > 0;) {
        for (int pass = 0; pass < 8 && i < m_scenes.size() && !m_scenes[i]->roots().empty(); ++pass) {
            for (auto& root : m_scenes[i]->roots()) destroy(root.get());
            flush_destroyed();
        }
    }
}

Scene& World::create_scene(std::string name) {
    m_scenes.push_back(std::make_unique<Scene>(*this, std::move(name), -1));
    return *m_scenes.back();
}

Scene* World::active_scene() const { return m_scenes.size() > 1 ? m_scenes.back().get() : m_scenes.front().get(); }

Scene* World::find_scene(const std::string& name) const {
    for (auto& s : m_scenes)
        if (s->name() == name) return s.get();
    return nullptr;
}

// ---- objects ------------------------------------------------------------------------------------

SceneObject* World::create_object(std::string name, SceneObject* parent) {
    if (parent) return parent->create_child(std::move(name));
    return active_scene()->create_object(std::move(name));
}

std::unique_ptr<SceneObject> World::copy_tree(const SceneObject& source, RefMap& map, std::vector<Component*>& made) {
    auto copy = std::make_unique<SceneObject>(source.name());
    map.add(&source, copy.get());
    copy->set_local_position(source.local_position());
    copy->set_local_rotation(source.local_rotation());
    copy->set_local_scale(source.local_scale());
    copy->set_active(source.active_self());  // no scene yet: raises nothing
    for (auto& c : source.components()) {
        auto clone = c->clone();
        map.add(c.get(), clone.get());
        made.push_back(clone.get());
        copy->adopt_component(std::move(clone));
    }
    for (auto& child : source.children()) copy->adopt_child(copy_tree(*child, map, made));
    return copy;
}

SceneObject* World::instantiate(const SceneObject& original, SceneObject* parent) {
    return instantiate(original, original.world_position(), original.world_rotation(), parent);
}

SceneObject* World::instantiate(const SceneObject& original, const glm::vec3& world_position,
                                const glm::quat& world_rotation, SceneObject* parent) {
    RefMap map;
    std::vector<Component*> made;
    auto copy = copy_tree(original, map, made);
    for (auto* c : made) c->remap(map);
    SceneObject* raw = copy.get();
    if (parent) {
        parent->adopt_child(std::move(copy));
    } else {
        active_scene()->adopt_root(std::move(copy));
    }
    raw->set_world_position(world_position);
    raw->set_world_rotation(world_rotation);
    if (!raw->scene()->is_building()) activate_tree(*raw);
    return raw;
}

void World::collect_components(SceneObject& object, std::vector<Handle<Component>>& out, bool shown_only) const {
    if (shown_only && !object.active_self()) return;
    for (auto& c : object.m_components) out.emplace_back(c.get());
    for (auto& child : object.m_children) collect_components(*child, out, shown_only);
}

class World::ScratchList {
public:
    explicit ScratchList(World& world) : m_world(world), m_list(world.borrow_scratch()) {}
    ~ScratchList() { m_world.return_scratch(); }
    ScratchList(const ScratchList&) = delete;
    ScratchList& operator=(const ScratchList&) = delete;
    std::vector<Handle<Component>>& operator*() { return m_list; }

private:
    World& m_world;
    std::vector<Handle<Component>>& m_list;
};

std::vector<Handle<Component>>& World::borrow_scratch() {
    if (m_scratch_depth == m_scratch.size()) m_scratch.emplace_back().reserve(64);
    auto& list = m_scratch[m_scratch_depth++];
    list.clear();
    return list;
}

void World::return_scratch() {
    assert(m_scratch_depth > 0);
    m_scratch[--m_scratch_depth].clear();
}

void World::raise(Component& c, Lifecycle what) {
    switch (what) {
        case Lifecycle::Create:
            if (c.m_created) return;
            c.m_created = true;
            guarded("on_create", [&] { c.on_create(); });
            return;
        case Lifecycle::Enable:
            if (c.m_enabled_called) return;
            c.m_enabled_called = true;
            list(c);
            guarded("on_enable", [&] { c.on_enable(); });
            if (!c.m_started) queue_start(c);
            return;
        case Lifecycle::Disable:
            if (!c.m_enabled_called) return;
            c.m_enabled_called = false;
            unlist(c);
            // A hidden component's routines stop before it hears it is hidden.
            m_scheduler.stop_routines(&c, nullptr);
            guarded("on_disable", [&] { c.on_disable(); });
            return;
        case Lifecycle::Destroy:
            if (c.m_created) guarded("on_destroy", [&] { c.on_destroy(); });
            return;
    }
}

void World::list(Component& c) {
    const FrameCalls calls = c.frame_calls();
    if (calls.update && c.m_update_slot < 0) {
        c.m_update_slot = static_cast<int>(m_updating.size());
        m_updating.push_back(&c);
    }
    if (calls.late_update && c.m_late_update_slot < 0) {
        c.m_late_update_slot = static_cast<int>(m_late_updating.size());
        m_late_updating.push_back(&c);
    }
    if (c.m_update_slot >= 0 || c.m_late_update_slot >= 0) c.m_listed_in = this;
}

void World::unlist(Component& c) {
    if (c.m_update_slot >= 0) m_updating[static_cast<std::size_t>(c.m_update_slot)] = nullptr;
    if (c.m_late_update_slot >= 0) m_late_updating[static_cast<std::size_t>(c.m_late_update_slot)] = nullptr;
    if (c.m_listed_in) m_list_holes = true;
    c.m_update_slot = c.m_late_update_slot = -1;
    c.m_listed_in = nullptr;
}

void World::compact_lists() {
    if (!m_list_holes) return;
    m_list_holes = false;
    auto compact = [](std::vector<Component*>& lst, int Component::*slot) {
        std::size_t kept = 0;
        for (Component* c : lst) {
            if (!c) continue;
            c->*slot = static_cast<int>(kept);
            lst[kept++] = c;
        }
        lst.resize(kept);
    };
    compact(m_updating, &Component::m_update_slot);
    compact(m_late_updating, &Component::m_late_update_slot);
}

void World::activate_tree(SceneObject& root) {
    if (!root.active_in_hierarchy() || root.is_destroy_pending()) return;
    ScratchList scratch(*this);
    auto& list = *scratch;
    collect_components(root, list, true);
    for (auto& h : list) {
        Component* c = h.get();
        // An earlier on_create may have hidden part of the tree: that part is created when it is shown.
        if (!c || !c->m_object->active_in_hierarchy()) continue;
        raise(*c, Lifecycle::Create);
    }
    for (auto& h : list) {
        Component* c = h.get();
        if (!c || !c->m_enabled || !c->m_object->active_in_hierarchy()) continue;
        raise(*c, Lifecycle::Enable);
    }
}

void World::deactivate_tree(SceneObject& root) {
    ScratchList scratch(*this);
    auto& list = *scratch;
    collect_components(root, list, false);
    for (auto& h : list) {
        Component* c = h.get();
        // An earlier on_disable may have shown the object again; then it stays shown and enabled.
        if (!c || c->m_object->active_in_hierarchy()) continue;
        raise(*c, Lifecycle::Disable);
    }
}

void World::destroy(SceneObject* object) {
    if (!object || object->m_destroy_pending) return;
    object->m_destroy_pending = true;
    m_destroy_queue.emplace_back(object);
}

void World::destroy_now(SceneObject& object) {
    ScratchList scratch(*this);
    auto& list = *scratch;
    collect_components(object, list, false);
    // Hidden first (its routines stop there), then destroyed: a component never enabled has no routines.
    for (auto& h : list)
        if (Component* c = h.get()) raise(*c, Lifecycle::Disable);
    for (auto& h : list)
        if (Component* c = h.get()) raise(*c, Lifecycle::Destroy);
    if (object.m_parent) {
        auto& siblings = object.m_parent->m_children;
        auto it = std::find_if(siblings.begin(), siblings.end(), [&](auto& p) { return p.get() == &object; });
        if (it != siblings.end()) siblings.erase(it);
    } else if (object.m_scene) {
        object.m_scene->take_root(&object).reset();
    }
}

void World::flush_destroyed() {
    // Queued as handles: destroying a parent removes children queued on their own, also ones its own
    // on_disable / on_destroy queued while it went.
    while (!m_destroy_queue.empty()) {
        std::vector<Handle<SceneObject>> queue;
        queue.swap(m_destroy_queue);
        for (auto& h : queue)
            if (SceneObject* o = h.get()) destroy_now(*o);
    }
}

void World::keep_across_loads(SceneObject* object) {
    if (!object) return;
    while (object->parent()) object = object->parent();
    if (object->m_survives) return;
    Scene* from = object->scene();
    Scene* persistent = m_scenes.front().get();
    object->m_survives = true;
    if (from == persistent || !from) return;
    auto owned = from->take_root(object);
    if (owned) persistent->adopt_root(std::move(owned));
}

SceneObject* World::find_object(const std::string& name) const {
    SceneObject* found = nullptr;
    std::function<void(SceneObject&)> walk = [&](SceneObject& o) {
        if (found || o.is_destroy_pending()) return;
        if (o.name() == name && o.active_in_hierarchy()) {
            found = &o;
            return;
        }
        for (auto& c : o.children()) walk(*c);
    };
    for (auto& s : m_scenes)
        for (auto& r : s->roots()) walk(*r);
    return found;
}

SceneObject* World::find_path(const std::string& path) const {
    auto slash = path.find('/');
    std::string root = path.substr(0, slash);
    for (auto& s : m_scenes)
        if (SceneObject* r = s->find_root(root))
            return slash == std::string::npos ? r : r->find_path(std::string_view(path).substr(slash + 1));
    return nullptr;
}

void World::for_each_root(const std::function<void(SceneObject&)>& visit) const {
    for (auto& s : m_scenes)
        for (auto& r : s->roots()) visit(*r);
}

void World::for_each_component(const std::function<void(Component&)>& visit) const {
    std::function<void(SceneObject&)> walk = [&](SceneObject& o) {
        for (auto& c : o.components()) visit(*c);
        for (auto& ch : o.children()) walk(*ch);
    };
    for (auto& s : m_scenes)
        for (auto& r : s->roots()) walk(*r);
}

int World::add_frame_start_hook(std::function<void()> hook) {
    int id = m_next_hook_id++;
    m_start_hooks.emplace_back(id, std::move(hook));
    return id;
}

void World::remove_frame_start_hook(int id) {
    std::erase_if(m_start_hooks, [id](auto& h) { return h.first == id; });
}

// ---- the frame ----------------------------------------------------------------------------------

void World::step(double delta_seconds) {
    assert(!m_in_step && "World::step inside a frame: step the world from the backend's loop only");
    if (m_app_paused) return;
    make_current();
    m_in_step = true;
    compact_lists();
    // Sums stay in double: a float step (0.02f is not 0.02) would drift against the song's beat times.
    double scaled = delta_seconds * static_cast<double>(time.time_scale);
    time.unscaled_delta_time = static_cast<float>(delta_seconds);
    time.delta_time = static_cast<float>(scaled);
    time.time += scaled;
    time.unscaled_time += delta_seconds;
    ++time.frame_count;
    if (m_audio_clock) m_audio_clock->run_phase(delta_seconds);
    for (std::size_t i = 0; i < m_start_hooks.size(); ++i) guarded("frame start", m_start_hooks[i].second);

    run_system(SystemPhase::Input, 0.0);
    run_starts();
    run_updates();
    m_scheduler.run_routines();
    m_scheduler.run_delayed_calls();
    run_system(SystemPhase::Tweens, scaled);
    run_late_updates();
    run_system(SystemPhase::Triggers, 0.0);
    flush_destroyed();
    perform_scene_load();
    flush_destroyed();
    compact_lists();
    m_in_step = false;
}

void World::run_starts() {
    // Components made shown during this pass start next frame; the list is swapped, not walked while it grows.
    // One hidden before its first frame is queued again by the on_enable that shows it next.
    if (m_pending_start.empty()) return;
    m_starting.swap(m_pending_start);
    for (auto& h : m_starting) {
        Component* c = h.get();
        if (!c || c->m_started || !c->is_active_and_enabled()) continue;
        c->m_started = true;
        guarded("on_start", [&] { c->on_start(); });
    }
    m_starting.clear();
}

// Index loops up to the length at the start: components listed during the walk wait for the next frame, and
// ones that leave leave a hole, never a shifted list. One guard holds the whole walk, not one each call: a call
// that throws gives its log line and the walk goes on with the next component.
template <class Call>
void World::walk_listed(const std::vector<Component*>& listed, const char* what, Call call) {
    const std::size_t count = listed.size();
    for (std::size_t i = 0; i < count; ++i) {
        guarded(what, [&] {
            for (; i < count; ++i) {
                Component* c = listed[i];
                if (c && c->m_started && !c->m_object->is_destroy_pending()) call(*c);
            }
        });
    }
}

void World::run_updates() {
    walk_listed(m_updating, "on_update", [](Component& c) { c.on_update(); });
}

void World::run_late_updates() {
    walk_listed(m_late_updating, "on_late_update", [](Component& c) { c.on_late_update(); });
}

void World::app_paused(bool paused) {
    if (paused == m_app_paused) return;
    m_app_paused = paused;
    if (!paused && m_audio_clock) m_audio_clock->set_app_paused(false);
    std::vector<Handle<Component>> list;
    for (auto& s : m_scenes)
        for (auto& r : s->roots()) collect_components(*r, list, true);
    for (auto& h : list)
        if (Component* c = h.get(); c && c->is_active_and_enabled())
            guarded("on_app_pause", [&] { c->on_app_pause(paused); });
    if (paused && m_audio_clock) m_audio_clock->set_app_paused(true);
}

void World::app_quits() {
    std::vector<Handle<Component>> list;
    for (auto& s : m_scenes)
        for (auto& r : s->roots()) collect_components(*r, list, true);
    for (auto& h : list)
        if (Component* c = h.get(); c && c->is_active_and_enabled()) guarded("on_app_quit", [&] { c->on_app_quit(); });
    m_quit_requested = true;
}

}  // namespace engine
