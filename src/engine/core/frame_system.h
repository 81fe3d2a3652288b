// A system of a layer above core that takes part in the frame: UI input, tweens, trigger checks, the audio clock.
#pragma once

namespace engine {

// The world runs each system in its phase of World::step, the one place the frame order is written; it knows
// the systems only through this, so core includes none of them.
class FrameSystem {
public:
    virtual ~FrameSystem() = default;
    // The system's phase of the frame. `seconds`: the frame's time (scaled for the tweens, unscaled for the clock).
    virtual void run_phase(double seconds) = 0;
    // The world is going: drop what refers to its objects, before the scenes go.
    virtual void release() {}
    // The app went to the background (true) or came back; a system that keeps time of its own (the audio clock)
    // holds it there.
    virtual void set_app_paused(bool /*paused*/) {}
};

}  // namespace engine
