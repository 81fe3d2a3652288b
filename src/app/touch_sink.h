// Where the autoplayer's touches go: the backend's queue of input events for the next frame.
#pragma once

#include <glm/glm.hpp>

#include "engine/core/backend.h"

class TouchSink {
public:
    virtual ~TouchSink() = default;
    // Screen pixels, origin bottom-left; delivered at the start of the next frame.
    virtual void finger_down(glm::vec2 position) = 0;
    virtual void finger_move(glm::vec2 position) = 0;
    virtual void finger_up(glm::vec2 position) = 0;
    // A press `age` seconds before the next frame's moment (a tap between frames), where the backend can
    // place one there; else at the frame.
    virtual void finger_down_ago(glm::vec2 position, double /*age*/) { finger_down(position); }
};

// A backend's input queue as a touch sink for finger 0.
class BackendTouches : public TouchSink {
public:
    explicit BackendTouches(engine::Backend& backend) : m_backend(backend) {}
    void finger_down(glm::vec2 p) override { m_backend.finger_down(p); }
    void finger_move(glm::vec2 p) override { m_backend.finger_move(p); }
    void finger_up(glm::vec2 p) override { m_backend.finger_up(p); }
    void finger_down_ago(glm::vec2 p, double age) override { m_backend.finger_down(p, 0, age); }

private:
    engine::Backend& m_backend;
};
