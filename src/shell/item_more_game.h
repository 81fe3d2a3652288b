// A cross-promotion item that shakes now and then: "idle", then "rung" after a random 0.8 to 2 seconds.
#pragma once

#include "engine/core/component.h"

namespace engine {
class Animator;
}

class itemMoreGame : public engine::ComponentOf<itemMoreGame> {
public:
    engine::Animator* _ani = nullptr;

    void on_create() override;
    void on_start() override;
    void remap(const engine::RefMap& map) override;

    void rung();
    void callrung();
};
