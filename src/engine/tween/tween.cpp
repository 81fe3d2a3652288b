// The tween system: advanced once per frame after the routines, completion callbacks on the main loop.
#include "engine/tween/tween.h"

#include <algorithm>
#include <cmath>

#include "engine/core/guarded.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"

namespace engine {

TweenSystem& World::tweens() { return system<TweenSystem>(SystemPhase::Tweens); }

TweenRef& TweenRef::set_ease(Ease ease) {
    if (m_system)
        if (auto* t = m_system->find(m_id)) t->ease = ease;
    return *this;
}

TweenRef& TweenRef::on_complete(std::function<void()> callback) {
    if (m_system)
        if (auto* t = m_system->find(m_id)) t->on_complete = std::move(callback);
    return *this;
}

void TweenRef::kill() {
    if (m_system)
        if (auto* t = m_system->find(m_id)) t->dead = true;
}

bool TweenRef::is_active() const { return m_system && m_system->find(m_id) != nullptr; }

TweenSystem::Tween* TweenSystem::find(std::uint32_t id) {
    for (auto& t : m_tweens)
        if (t.id == id && !t.dead) return &t;
    return nullptr;
}

TweenRef TweenSystem::add(Tween tween) {
    tween.id = m_next_id++;
    // Made inside a completion callback: it began when the completed tween ended.
    tween.elapsed = m_carry;
    // Made during a frame (at this frame's time, before or after the tweens' step): its clock starts with the
    // next frame. Made between frames: the frame count is the last frame's, so the next step is its first.
    tween.born_frame = m_world.time.frame_count;
    m_tweens.push_back(std::move(tween));
    return TweenRef(this, m_tweens.back().id);
}

TweenRef TweenSystem::move_axis(SceneObject& target, int axis, float to, float duration) {
    Tween t;
    t.kind = TweenKind::MoveAxis;
    t.axis = std::clamp(axis, 0, 2);
    t.target = Handle<SceneObject>(&target);
    t.from = target.world_position();
    t.to = t.from;
    t.to[t.axis] = to;
    t.duration = duration;
    return add(std::move(t));
}

TweenRef TweenSystem::move_to(SceneObject& target, const glm::vec3& to, float duration) {
    Tween t;
    t.kind = TweenKind::Move;
    t.target = Handle<SceneObject>(&target);
    t.from = target.world_position();
    t.to = to;
    t.duration = duration;
    return add(std::move(t));
}

TweenRef TweenSystem::jump_to(SceneObject& target, const glm::vec3& to, float height, int jumps, float duration) {
    Tween t;
    t.kind = TweenKind::Jump;
    t.target = Handle<SceneObject>(&target);
    t.from = target.world_position();
    t.to = to;
    t.height = height;
    t.jumps = std::max(1, jumps);
    t.duration = duration;
    return add(std::move(t));
}

void TweenSystem::apply(Tween& t, SceneObject& obj, float progress) {
    float e = apply_ease(t.ease, progress);
    glm::vec3 p;
    switch (t.kind) {
        case TweenKind::MoveAxis:
            // One axis only, so a rise and a forward move can run on the same object at once.
            p = obj.world_position();
            p[t.axis] = t.from[t.axis] + (t.to[t.axis] - t.from[t.axis]) * e;
            break;
        case TweenKind::Move: p = t.from + (t.to - t.from) * e; break;
        case TweenKind::Jump: {
            p = t.from + (t.to - t.from) * e;
            float phase = progress * static_cast<float>(t.jumps);
            float s = phase - std::floor(phase);
            if (progress >= 1.0f) s = 0.0f;
            p.y += t.height * 4.0f * s * (1.0f - s);
            break;
        }
    }
    obj.set_world_position(p);
}

void TweenSystem::step(double delta_seconds) {
    // Index loop: completion callbacks append tweens, which run in this same pass from their start moment.
    for (std::size_t i = 0; i < m_tweens.size(); ++i) {
        if (m_tweens[i].dead) continue;
        SceneObject* obj = m_tweens[i].target.get();
        if (!obj) {
            m_tweens[i].dead = true;  // the object is gone: end quietly
            continue;
        }
        if (m_tweens[i].born_frame != m_world.time.frame_count) m_tweens[i].elapsed += delta_seconds;
        Tween& t = m_tweens[i];
        if (t.elapsed + k_tween_epsilon < t.duration) {
            apply(t, *obj, static_cast<float>(t.elapsed / t.duration));
            continue;
        }
        apply(t, *obj, 1.0f);
        t.dead = true;
        double overshoot = std::max(0.0, t.elapsed - static_cast<double>(std::max(0.0f, t.duration)));
        auto callback = std::move(t.on_complete);  // `t` may move when the callback adds tweens
        if (callback) {
            double saved_carry = m_carry;
            m_carry = overshoot;
            m_world.time.moment_lag = overshoot;
            detail::guarded("tween completion", callback);
            m_carry = saved_carry;
            m_world.time.moment_lag = saved_carry;
        }
    }
    std::erase_if(m_tweens, [](const Tween& t) { return t.dead; });
}

void TweenSystem::kill_all(const SceneObject& target) {
    for (auto& t : m_tweens)
        if (t.target.get() == &target) t.dead = true;
}

std::size_t TweenSystem::active_count() const {
    return static_cast<std::size_t>(std::count_if(m_tweens.begin(), m_tweens.end(), [](auto& t) { return !t.dead; }));
}

}  // namespace engine
