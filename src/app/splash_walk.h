// Gets a run past the splash through touches, as a player would: waits while the services start, closes the
// start-up ad's card, presses the no-network popup's start button.
#pragma once

#include <string>

#include "app/touch_sink.h"

namespace engine {
class World;
class AdCards;
}  // namespace engine

class SplashWalk {
public:
    // `cards`: the simulated services library's ad cards, or null when the run has none.
    SplashWalk(engine::World& world, TouchSink& touches, engine::AdCards* cards);

    // Call once per frame, after the frame has run.
    void after_frame();
    // The splash is gone and no ad card covers the next scene (or the walk gave up).
    bool done() const { return m_done || stuck(); }
    bool stuck() const { return !m_stuck_reason.empty(); }
    const std::string& stuck_reason() const { return m_stuck_reason; }
    // Frames the walk took.
    int frames() const { return m_frames; }

private:
    void tap(glm::vec2 at);

    engine::World& m_world;
    TouchSink& m_touches;
    engine::AdCards* m_cards;
    std::string m_stuck_reason;
    glm::vec2 m_tap_at{0.0f};
    bool m_lift_next = false;
    bool m_done = false;
    int m_frames = 0;
    int m_quiet_frames = 0;  // frames in a row without the splash and without a card
};
