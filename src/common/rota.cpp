// The spinner.
#include "common/rota.h"

#include "engine/core/scene_object.h"

// Adds one fixed turn per call, so a higher frame rate spins faster.
void rota::on_update() {
    object()->rotate_local(roate_y ? glm::vec3(0.0f, 1.0f, 0.0f) : glm::vec3(0.0f, 0.0f, 1.0f), value);
}
