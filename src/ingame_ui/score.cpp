// Sits on the score text and puts its pop animation back to idle.
#include "ingame_ui/score.h"

#include "engine/core/scene_object.h"
#include "engine/render/animator.h"

void Score::on_start() { anim_score = object()->get_component<engine::Animator>(); }

void Score::score_Idle() {
    if (anim_score) anim_score->play("txt_scoreidle");
}
