// A cross-promotion item that shakes now and then.
#include "shell/item_more_game.h"

#include "engine/core/ref_map.h"
#include "engine/platform/random.h"
#include "engine/render/animator.h"

// Registers callrung() under its name before on_start() runs, since rung() plays "idle" and then
// asks for the delayed call by that name. Each rung() leads to one shake.
void itemMoreGame::on_create() { register_call("callrung", [this] { callrung(); }); }

void itemMoreGame::on_start() { rung(); }

void itemMoreGame::remap(const engine::RefMap& map) { map.remap(_ani); }

void itemMoreGame::rung() {
    if (_ani) _ani->play("idle");
    invoke("callrung", engine::random().range(0.8f, 2.0f));
}

void itemMoreGame::callrung() {
    if (_ani) _ani->play("rung");
}
