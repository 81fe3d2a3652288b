// Tweens of scene objects' world positions: one axis, to a position, or jumps; with eases and completion.
#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/frame_system.h"
#include "engine/core/handle.h"
#include "engine/tween/ease.h"

namespace engine {

class SceneObject;
class World;
class TweenSystem;

enum class TweenKind { MoveAxis, Move, Jump };

// A reference to a running tween for setting its ease and completion; harmless once the tween has ended.
class TweenRef {
public:
    TweenRef() = default;
    TweenRef(TweenSystem* system, std::uint32_t id) : m_system(system), m_id(id) {}
    TweenRef& set_ease(Ease ease);
    // Runs once, on the main loop, when the tween reaches its end (never for a killed tween).
    TweenRef& on_complete(std::function<void()> callback);
    void kill();
    bool is_active() const;
    std::uint32_t id() const { return m_id; }

private:
    TweenSystem* m_system = nullptr;
    std::uint32_t m_id = 0;
};

class TweenSystem : public FrameSystem {
public:
    explicit TweenSystem(World& world) : m_world(world) { m_tweens.reserve(64); }

    // Every tween starts from the object's world position at the moment it is made.
    // Moves world y (x, z) from its present value to `to` over `duration` seconds of game time.
    TweenRef move_axis(SceneObject& target, int axis, float to, float duration);
    TweenRef move_to(SceneObject& target, const glm::vec3& to, float duration);
    // Moves to `to` while adding `jumps` arcs of `height` (negative dips); the arc peaks at each jump's middle.
    TweenRef jump_to(SceneObject& target, const glm::vec3& to, float height, int jumps, float duration);

    // Advances every tween. A tween started inside a completion callback starts at the moment the completed
    // tween ended (not at the frame's end), so chains of tweens keep exact time.
    void step(double delta_seconds);
    void kill_all(const SceneObject& target);
    void clear() { m_tweens.clear(); }
    void run_phase(double seconds) override { step(seconds); }
    void release() override { clear(); }
    std::size_t active_count() const;

private:
    friend class TweenRef;
    struct Tween {
        std::uint32_t id = 0;
        TweenKind kind = TweenKind::Move;
        Handle<SceneObject> target;
        glm::vec3 from{0.0f}, to{0.0f};
        float height = 0.0f;
        int jumps = 1;
        int axis = 1;
        float duration = 0.0f;
        double elapsed = 0.0;
        bool dead = false;
        // The frame it was made in: a tween made during a frame (at that frame's time, in any phase) is first
        // advanced by the next frame.
        long long born_frame = 0;
        Ease ease = k_default_ease;
        std::function<void()> on_complete;
    };
    TweenRef add(Tween tween);
    Tween* find(std::uint32_t id);
    void apply(Tween& t, SceneObject& obj, float progress);

    World& m_world;
    std::vector<Tween> m_tweens;
    std::uint32_t m_next_id = 1;
    double m_carry = 0.0;  // inside a completion: seconds since the completed tween ended
};

}  // namespace engine
