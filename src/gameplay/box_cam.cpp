// Trigger cleanup behind the ball.
#include "gameplay/box_cam.h"

#include "gameplay/ball_controll.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"

// Deactivates whatever enters the volume, unless the object or one of its ancestors carries the
// ball component, which covers the ball's children too.
void Box_Cam::on_trigger_enter(engine::Collider& other) {
    engine::SceneObject* entered = other.object();
    if (!entered) return;
    for (engine::SceneObject* o = entered; o; o = o->parent())
        if (o->get_component<Ball_Controll>()) return;
    entered->set_active(false);
}
