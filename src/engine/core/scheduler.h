// The components' routines and delayed calls: started, stopped and cancelled at any time, advanced once per frame.
#pragma once

#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "engine/core/time.h"

namespace engine {

class Component;

// Owned by the world, which runs its two phases at their place in the frame (World::step). Each entry holds its
// owner by handle: a routine or call whose component has gone is dropped at the next pass, never run.
class Scheduler {
public:
    // `time`: the world's clock (due times are game time); it outlives the scheduler.
    explicit Scheduler(const Time& time) : m_time(time) {}
    ~Scheduler() { end_routines(); }
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Runs the routine at once up to its first wait; afterwards it resumes in the routines' phase of a frame
    // once its wait is over, until it ends or is stopped.
    void start_routine(Component& owner, Routine routine, std::string name);
    // Stops the owner's routines at their next wait: every one (name null) or those started under *name (an
    // empty name matches none).
    void stop_routines(const Component* owner, const std::string* name);
    // Ends every routine now, without resuming it: their frames may hold handles into objects that are going.
    void end_routines();

    // Queues the owner's call `name` for the first frame whose game time reaches now + delay_seconds. The
    // owner checks the name first; here it is trusted.
    void invoke(Component& owner, const std::string& name, float delay_seconds);
    // Cancels the owner's pending calls of that name (every one of the owner's calls for an empty name).
    void cancel_invoke(const Component& owner, const std::string& name);
    bool is_invoking(const Component& owner, const std::string& name) const;

    // The frame's two phases, run in this order. Routines and calls added during a phase wait for the next frame.
    void run_routines();
    void run_delayed_calls();

private:
    struct RoutineSlot {
        Handle<Component> owner;
        std::string name;
        Routine::Handle handle;
        bool stopped = false;
    };
    struct DelayedCall {
        Handle<Component> owner;
        std::string name;
        double due = 0.0;
        bool cancelled = false;
    };

    static void report_routine_error(Routine::Handle h);
    bool routine_due(const RoutineSlot& slot) const;

    const Time& m_time;
    std::vector<RoutineSlot> m_routines;
    std::vector<DelayedCall> m_calls;
};

}  // namespace engine
