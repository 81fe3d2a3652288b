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
