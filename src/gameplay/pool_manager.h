// Reuse of hidden copies of template objects, keyed by the template's instance identifier.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "common/singleton.h"

namespace engine {
class SceneObject;
}

// A copy counts as free once it is not shown in the hierarchy (it or a parent hidden). Copies are never
// removed and never destroyed by the pool; a copy destroyed elsewhere (a scene unload) resolves to null in
// its list and is passed over.
class PoolManager : public Singleton<PoolManager> {
public:
    // Template instance identifier -> every copy made from it, in creation order.
    std::map<std::int32_t, std::vector<engine::Handle<engine::SceneObject>>> pool;

    // A free copy of `original` (or a new one) at the given world position and rotation, shown. With a
    // parent the copy moves under it keeping its world position; without, a reused copy keeps its parent.
    // Children keep their own shown state: callers show the ones they need.
    engine::SceneObject* InitObject(const engine::SceneObject& original, const glm::vec3& position,
                                    const glm::quat& rotation, engine::SceneObject* parent = nullptr);
    // Makes `amount` hidden copies up front at (1000, 1000, 100). A template that already has a list is
    // refused with an error line (no copies are made).
    void InitFirst(const engine::SceneObject& original, int amount, engine::SceneObject* parent = nullptr);
    // Makes hidden copies at (1000, 1000, 100) until the template has at least `amount`, so that play later
    // hands them out without making any.
    void Prewarm(const engine::SceneObject& original, int amount);
    // Hides obj after `time` seconds of game time (at once for 0).
    void DestroyObject(engine::SceneObject* obj, float time);
    engine::Routine DestroyObj(engine::Handle<engine::SceneObject> obj, float time);
    // Hides every copy of the template; a template never used does nothing.
    void DestroyAllObject(const engine::SceneObject& original);

private:
    engine::SceneObject* make_copy(const engine::SceneObject& original, const glm::vec3& position,
                                   const glm::quat& rotation, engine::SceneObject* parent);
};
