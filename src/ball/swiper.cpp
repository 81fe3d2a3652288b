// The swipe nudge.
#include "ball/swiper.h"

#include "engine/core/ref_map.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/io/log.h"

void Swiper::on_update() {
    const engine::Input& in = world().input;
    // The press position stays in x1 until the release, which may come many frames later.
    if (in.mouse_button_down(0)) x1 = in.pointer_position().x;
    if (!in.mouse_button_up(0)) return;
    x2 = in.pointer_position().x;
    if (x2 == x1 || !ball) return;
    // Only the direction of the swipe counts, not its length: with move 30 and a release frame of
    // 0.02 s, the step is 0.6 units either way.
    const float dx = (x2 < x1 ? -move : move) * world().time.delta_time;
    engine::log::info(x2 < x1 ? "left" : "right");
    // Along the object's own x axis.
    ball->set_world_position(ball->world_position() + ball->world_rotation() * glm::vec3(dx, 0.0f, 0.0f));
}

void Swiper::remap(const engine::RefMap& map) { map.remap(ball); }
