// Animator: entering states by name, the state clock, events, ends and next states.
#include "engine/render/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/core/log.h"

namespace engine {

namespace {
// A chain of zero-length states that lead into each other must not spin forever within one frame.
constexpr int k_max_transitions_per_frame = 16;
// Frame times are summed floats: an end or event within this many seconds counts as reached.
constexpr float k_epsilon = 1e-5f;
}  // namespace

Callbacks& AnimState::at(float time) {
    for (Event& e : events)
        if (e.time == time) return e.calls;
    events.push_back(Event{time, {}});
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.time < b.time; });
    for (Event& e : events)
        if (e.time == time) return e.calls;
    return events.back().calls;
}

AnimState& Animator::add_state(AnimState state) {
    std::stable_sort(state.events.begin(), state.events.end(),
                     [](const AnimState::Event& a, const AnimState::Event& b) { return a.time < b.time; });
    for (AnimState& s : m_states)
        if (s.name == state.name) return s = std::move(state);
    m_states.push_back(std::move(state));
    return m_states.back();
}

AnimState& Animator::add_state(std::string name, float duration, std::string next) {
    AnimState s;
    s.name = std::move(name);
    s.duration = duration;
    s.next = std::move(next);
    return add_state(std::move(s));
}

const AnimState* Animator::find_state(const std::string& name) const {
    for (const AnimState& s : m_states)
        if (s.name == name) return &s;
    return nullptr;
}

AnimState* Animator::current() { return m_current.empty() ? nullptr : find(m_current); }

float Animator::normalized_time() const {
    const AnimState* s = find_state(m_current);
    if (!s) return 0.0f;
    if (s->duration <= 0.0f || m_ended) return 1.0f;
    if (s->loop) return std::fmod(m_time, s->duration) / s->duration;
    return std::min(m_time / s->duration, 1.0f);
}

bool Animator::is_playing() const {
    const AnimState* s = find_state(m_current);
    return s && !m_ended;
}

void Animator::play(const std::string& name) {
    AnimState* s = find(name);
    if (!s) {
        const std::string where = object() ? object()->name() : std::string("?");
        log::warning("Animator on " + where + ": no state named \"" + name + "\"");
        return;
    }
    if (enter(*s)) advance(0.0f);
}

AnimState* Animator::find(const std::string& name) {
    for (AnimState& st : m_states)
        if (st.name == name) return &st;
    return nullptr;
}

bool Animator::enter(AnimState& state) {
    ++m_entry;
    m_current = state.name;
    m_time = 0.0f;
    m_ended = false;
    return run_span(state, -1.0f, 0.0f);
}

bool Animator::run_span(AnimState& state, float from, float to) {
    const unsigned entry = m_entry;
    m_time = to;
    if (state.pose && object()) state.pose(*object(), to);
    // Handlers may play another state or add states (moving `state`): find the state again by its place after
    // each, and walk a copy of each event's list (copying shares it).
    const std::size_t place = static_cast<std::size_t>(&state - m_states.data());
    for (std::size_t i = 0; place < m_states.size() && i < m_states[place].events.size(); ++i) {
        const AnimState::Event& e = m_states[place].events[i];
        if (e.time <= from + k_epsilon || e.time > to + k_epsilon) continue;
        const Callbacks calls = e.calls;
        calls.invoke();
        if (m_entry != entry) return false;
    }
    return true;
}

void Animator::advance(float dt) {
    for (int step = 0; step < k_max_transitions_per_frame; ++step) {
        AnimState* s = current();
        if (!s || m_ended) return;
        const unsigned entry = m_entry;

        if (s->loop) {
            if (s->duration <= 0.0f) {  // a looping still pose: holds for ever
                run_span(*s, m_time, m_time);
                return;
            }
            const float lap_end = std::min(m_time + dt, s->duration);
            dt -= lap_end - m_time;
            if (!run_span(*s, m_time, lap_end)) return;
            s = current();  // an event handler may have added states, moving this one
            if (lap_end < s->duration - k_epsilon) return;
            const Callbacks end = current()->on_end;
            end.invoke();
            if (m_entry != entry) return;
            if (!run_span(*current(), -1.0f, 0.0f)) return;  // a new lap: time-0 events again
            if (dt <= 0.0f) return;
            continue;
        }

        const float target = m_time + dt;
        const float reached = std::min(target, s->duration);
        if (!run_span(*s, m_time, reached)) return;
        s = current();  // an event handler may have added states, moving this one
        if (reached < s->duration - k_epsilon) return;
        m_ended = true;
        const Callbacks end = s->on_end;
        const std::string name = s->name;
        const std::string next = s->next;
        end.invoke();
        if (m_entry != entry || next.empty()) return;
        AnimState* n = find(next);
        if (!n) {
            log::warning("Animator: state \"" + name + "\" leads to unknown state \"" + next + "\"");
            return;
        }
        // The time past the end carries into the next state, so chains keep their length.
        dt = target - reached;
        if (!enter(*n)) return;
    }
}

void Animator::on_enable() {
    if (!default_state.empty()) play(default_state);
}

void Animator::on_update() { advance(world().time.delta_time * speed); }

void Animator::remap(const RefMap& map) {
    for (AnimState& s : m_states) {
        for (AnimState::Event& e : s.events) e.calls.remap(map);
        s.on_end.remap(map);
    }
}

}  // namespace engine
