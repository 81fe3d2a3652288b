// The menu controller's start: it becomes the instance and keeps the menu across scene loads.
#include "menu/controll_menu.h"

#include "engine/core/scene_object.h"
#include "engine/core/world.h"

void ControllMenu::on_create() {
    Instance = this;
    world().keep_across_loads(object());
}
