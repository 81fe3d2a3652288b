// Where the autoplayer's touches go: the backend's queue of input events for the next frame.
#pragma once

#include <glm/glm.hpp>

class TouchSink {
public:
    virtual ~TouchSink() = default;
    // Screen pixels, origin bottom-left; delivered at the start of the next frame.
    virtual void finger_down(glm::vec2 position) = 0;
    virtual void finger_move(glm::vec2 position) = 0;
    virtual void finger_up(glm::vec2 position) = 0;
};

// Any backend with finger_down/move/up (headless or desktop) as a touch sink for finger 0.
template <class Backend>
class BackendTouches : public TouchSink {
public:
    explicit BackendTouches(Backend& backend) : m_backend(backend) {}
    void finger_down(glm::vec2 p) override { m_backend.finger_down(p); }
    void finger_move(glm::vec2 p) override { m_backend.finger_move(p); }
    void finger_up(glm::vec2 p) override { m_backend.finger_up(p); }

private:
    Backend& m_backend;
};
