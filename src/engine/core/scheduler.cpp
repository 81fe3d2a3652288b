// The scheduler of routines and delayed calls: the routines' and the delayed calls' phases of the frame.
#include "engine/core/scheduler.h"

#include <exception>
#include <utility>

#include "engine/core/component.h"
#include "engine/core/guarded.h"
#include "engine/core/log.h"

namespace engine {

// ---- routines -----------------------------------------------------------------------------------

void Scheduler::start_routine(Component& owner, Routine routine, std::string name) {
    RoutineSlot slot;
    slot.owner = Handle<Component>(&owner);
    slot.name = std::move(name);
    slot.handle = routine.release();
    m_routines.push_back(std::move(slot));
    // Run at once up to the first wait; the slot may move while it runs, so resume a copy of the handle.
    Routine::Handle h = m_routines.back().handle;
    h.resume();
    report_routine_error(h);
    // Finished or stopped routines are dropped by the next pass, never while one may be running.
}

void Scheduler::report_routine_error(Routine::Handle h) {
    if (!h.promise().error) return;
    try {
        std::rethrow_exception(h.promise().error);
    } catch (const std::exception& e) {
        log::error(std::string("Crash : ") + e.what());
    } catch (...) {
        log::error("Crash : unknown error in a routine");
    }
    h.promise().error = nullptr;
}

void Scheduler::stop_routines(const Component* owner, const std::string* name) {
    for (auto& r : m_routines) {
        if (r.stopped) continue;
        Component* o = r.owner.get();
        bool same_owner = o == owner || (!o && !owner);
        if (!same_owner) continue;
        if (name && (name->empty() || r.name != *name)) continue;
        r.stopped = true;
    }
}

void Scheduler::end_routines() {
    for (auto& r : m_routines)
        if (r.handle) r.handle.destroy();
    m_routines.clear();
}

bool Scheduler::routine_due(const RoutineSlot& slot) const {
    const RoutineWait& w = slot.handle.promise().wait;
    switch (w.kind) {
        case RoutineWait::Kind::None: return true;
        case RoutineWait::Kind::Seconds: return m_time.time >= w.until_time - k_time_epsilon;
        case RoutineWait::Kind::Frame: return m_time.frame_count > w.after_frame;
        case RoutineWait::Kind::Until: return !w.until || w.until();
    }
    return true;
}

void Scheduler::run_routines() {
    // Index loop: routines started during this pass are appended and wait for the next frame's pass.
    std::size_t count = m_routines.size();
    for (std::size_t i = 0; i < count && i < m_routines.size(); ++i) {
        if (m_routines[i].stopped || !m_routines[i].owner) {
            m_routines[i].stopped = true;
            continue;
        }
        if (m_routines[i].handle.done()) continue;
        bool due = false;
        detail::guarded("routine wait", [&] { due = routine_due(m_routines[i]); });
        if (!due) continue;
        Routine::Handle h = m_routines[i].handle;
        h.promise().wait = {};
        h.resume();
        report_routine_error(h);
    }
    for (auto it = m_routines.begin(); it != m_routines.end();) {
        if (it->stopped || !it->owner || it->handle.done()) {
            it->handle.destroy();
            it = m_routines.erase(it);
        } else {
            ++it;
        }
    }
}

// ---- delayed calls ------------------------------------------------------------------------------

void Scheduler::invoke(Component& owner, const std::string& name, float delay_seconds) {
    DelayedCall call;
    call.owner = Handle<Component>(&owner);
    call.name = name;
    call.due = m_time.time + static_cast<double>(delay_seconds);
    m_calls.push_back(std::move(call));
}

void Scheduler::cancel_invoke(const Component& owner, const std::string& name) {
    for (auto& c : m_calls)
        if (c.owner.get() == &owner && (name.empty() || c.name == name)) c.cancelled = true;
}

bool Scheduler::is_invoking(const Component& owner, const std::string& name) const {
    for (auto& c : m_calls)
        if (!c.cancelled && c.owner.get() == &owner && c.name == name) return true;
    return false;
}

void Scheduler::run_delayed_calls() {
    // Index loop up to the length at the start: a call that invokes another queues it for a later pass.
    std::size_t count = m_calls.size();
    for (std::size_t i = 0; i < count && i < m_calls.size(); ++i) {
        if (m_calls[i].cancelled || m_time.time < m_calls[i].due - k_time_epsilon) continue;
        m_calls[i].cancelled = true;
        Component* owner = m_calls[i].owner.get();
        // A copy: the call may invoke others, and the list may move under it.
        std::string name = m_calls[i].name;
        if (owner) detail::guarded("delayed call", [&] { owner->call_by_name(name); });
    }
    std::erase_if(m_calls, [](const DelayedCall& c) { return c.cancelled || !c.owner; });
}

}  // namespace engine
