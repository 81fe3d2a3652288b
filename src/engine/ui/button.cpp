// Button clicks and the tint of its picture.
#include "engine/ui/button.h"

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_events.h"

namespace engine {

bool Button::click() {
    if (!interactable || !is_active_and_enabled()) return false;
    on_click.invoke();
    return true;
}

Color Button::tint() const {
    if (!interactable) return disabled_color;
    return m_pressed ? pressed_color : normal_color;
}

Image* Button::graphic() const {
    if (target_graphic) return target_graphic;
    return object() ? object()->get_component<Image>() : nullptr;
}

// A pointer over no button that listens costs no hit test: UiEvents looks only while one is shown.
void Button::on_start() {
    m_started_once = true;
    world().ui_events().watch_hover(*this);
}

void Button::on_enable() {
    if (m_started_once) world().ui_events().watch_hover(*this);
}

void Button::remap(const RefMap& map) {
    map.remap(target_graphic);
    on_click.remap(map);
    on_pointer_enter.remap(map);
    on_pointer_exit.remap(map);
}

}  // namespace engine
