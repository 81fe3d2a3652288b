// A state machine of authored animations played by state name ("txt_scoregplay", "star3_endgame").
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/render/callbacks.h"

namespace engine {

class SceneObject;

// One authored animation. `pose` moves the object for the time into the state (it gets the animated object so
// it needs no captures and works on copies). Events run once each as the state's time passes their time.
struct AnimState {
    struct Event {
        float time = 0.0f;  // seconds into the state
        Callbacks calls;
    };

    std::string name;
    float duration = 0.0f;  // seconds; 0 is a still pose that ends at once
    bool loop = false;
    std::string next;       // entered when the state ends (not looping); empty: stay on the last pose
    std::function<void(SceneObject&, float seconds)> pose;
    std::vector<Event> events;
    Callbacks on_end;       // runs when the state reaches its end (each lap, when looping)

    // The event list at `time` (made when missing), to add handlers to.
    Callbacks& at(float time);
};

class Animator : public ComponentOf<Animator> {
public:
    // Adds or replaces a state by name. Returns the stored state, valid until the next add_state.
    AnimState& add_state(AnimState state);
    AnimState& add_state(std::string name, float duration, std::string next = {});
    const AnimState* find_state(const std::string& name) const;

    std::string default_state;  // entered each time the animator is shown; empty: no state
    float speed = 1.0f;         // multiplies game time

    // Enters the named state from its beginning (also when it is the current state). An unknown name logs a
    // warning and changes nothing. The pose at time 0 and events at time 0 apply at once.
    void play(const std::string& name);
    // The current state's name; empty before any play().
    const std::string& current_state() const { return m_current; }
    float state_time() const { return m_time; }  // seconds in the current state
    // Time in the state over its duration, 0 to 1 (1 once a still or finished state has ended).
    float normalized_time() const;
    // In a state that has not reached its end yet (a looping state never does).
    bool is_playing() const;

    void on_enable() override;
    void on_update() override;
    void remap(const RefMap& map) override;

private:
    AnimState* find(const std::string& name);
    AnimState* current();
    // Enters a state at time 0 (pose and time-0 events). False when a handler played another state meanwhile.
    bool enter(AnimState& state);
    // Sets the clock to `to`, applies the pose and runs the events in (from, to]; false as for enter().
    bool run_span(AnimState& state, float from, float to);
    // Moves the clock of the current state by dt, running events, the end and the next state.
    void advance(float dt);

    std::vector<AnimState> m_states;
    std::string m_current;
    float m_time = 0.0f;
    bool m_ended = false;
    unsigned m_entry = 0;  // counts state entries, so handlers that switch state are noticed
};

}  // namespace engine
