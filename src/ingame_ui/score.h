// Sits on the score text and puts its pop animation back to idle.
#pragma once

#include "engine/core/component.h"

namespace engine {
class Animator;
}

class Score : public engine::ComponentOf<Score> {
public:
    // The animator of this object, looked up on the first frame.
    engine::Animator* anim_score = nullptr;

    void on_start() override;
    // Called by the score animation when the pop has played.
    void score_Idle();
};
