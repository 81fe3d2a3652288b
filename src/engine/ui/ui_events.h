// Turns this frame's touches into presses and clicks of the UI's buttons.
#pragma once

namespace engine {

class World;

class UiEvents {
public:
    explicit UiEvents(World& world) : m_world(world) {}
    void process();

private:
    World& m_world;
};

}  // namespace engine
