// The object pool: hidden copies are handed out again before new ones are made.
#include "gameplay/pool_manager.h"

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/io/log.h"

// Keeps a list of copies for each template and hands out the first one that is alive and hidden,
// making a new copy only when none is free. Giving a copy back just means hiding it, at once or
// after a delay; it stays in its list and InitObject finds it there later. Both InitFirst and
// Prewarm fill a list ahead of use.
engine::SceneObject* PoolManager::make_copy(const engine::SceneObject& original, const glm::vec3& position,
                                            const glm::quat& rotation, engine::SceneObject* parent) {
    engine::SceneObject* copy = world().instantiate(original, position, rotation, parent);
    pool[original.instance_id()].emplace_back(copy);
    return copy;
}

engine::SceneObject* PoolManager::InitObject(const engine::SceneObject& original, const glm::vec3& position,
                                             const glm::quat& rotation, engine::SceneObject* parent) {
    auto found = pool.find(original.instance_id());
    if (found == pool.end()) return make_copy(original, position, rotation, parent);
    for (auto& handle : found->second) {
        engine::SceneObject* obj = handle.get();
        // Passes over copies destroyed elsewhere and copies still on show.
        if (!obj || obj->active_in_hierarchy()) continue;
        obj->set_world_position(position);
        obj->set_world_rotation(rotation);
        if (parent) obj->set_parent(parent, true);
        // Shown last, so the copy appears already in its new place.
        obj->set_active(true);
        return obj;
    }
    return make_copy(original, position, rotation, parent);
}

void PoolManager::InitFirst(const engine::SceneObject& original, int amount, engine::SceneObject* parent) {
    const std::int32_t key = original.instance_id();
    // Any existing list counts, even an empty one, so InitFirst has to run before Prewarm or
    // InitObject for the same template.
    if (pool.contains(key)) {
        engine::log::error("PoolManager: InitFirst for \"" + original.name() +
                           "\" whose copies are already pooled; no copies made");
        return;
    }
    auto& list = pool[key];
    for (int i = 0; i < amount; ++i) {
        engine::SceneObject* copy =
            world().instantiate(original, glm::vec3(1000.0f, 1000.0f, 100.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        if (parent) copy->set_parent(parent, true);
        copy->set_active(false);
        list.emplace_back(copy);
    }
}

void PoolManager::Prewarm(const engine::SceneObject& original, int amount) {
    auto& list = pool[original.instance_id()];
    // Dead handles must not count towards the amount: of 5 entries with 2 destroyed, 3 remain, and
    // an amount of 4 makes one more. Copies on show do count.
    std::erase_if(list, [](const auto& handle) { return !handle; });
    while (static_cast<int>(list.size()) < amount) {
        engine::SceneObject* copy =
            world().instantiate(original, glm::vec3(1000.0f, 1000.0f, 100.0f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        copy->set_active(false);
        list.emplace_back(copy);
    }
}

void PoolManager::DestroyObject(engine::SceneObject* obj, float time) {
    // The handle lets the object be destroyed during the wait; DestroyObj then finds it empty and
    // hides nothing.
    start_routine(DestroyObj(engine::Handle<engine::SceneObject>(obj), time));
}

engine::Routine PoolManager::DestroyObj(engine::Handle<engine::SceneObject> obj, float time) {
    if (time != 0.0f) co_await engine::wait_seconds(time);
    if (obj) obj->set_active(false);
    co_await engine::wait_frame();
}

void PoolManager::DestroyAllObject(const engine::SceneObject& original) {
    auto found = pool.find(original.instance_id());
    if (found == pool.end()) return;
    // The list itself stays, so these copies can be handed out again.
    for (auto& handle : found->second)
        if (engine::SceneObject* obj = handle.get()) obj->set_active(false);
}
