// A tappable UI element: click handlers, the interactable flag and the pressed look of its picture.
#pragma once

#include "engine/core/component.h"
#include "engine/render/callbacks.h"
#include "engine/render/color.h"

namespace engine {

class Image;

// The button's hit area is its object's UiRect (drawn box). A tap clicks it when it goes down and comes up
// over the button while the button is shown and interactable (UiEvents does this in the frame's input phase).
class Button : public ComponentOf<Button> {
public:
    bool interactable = true;
    Callbacks on_click;  // the scene binds handlers: on_click.add(row, &thanhSong::clickPlay)
    // The pointer came over the button's box / left it (a mouse, or a finger while it is down). Bound before
    // the button's first frame (or before it is shown again): only then does the pointer's box get looked for.
    Callbacks on_pointer_enter;
    Callbacks on_pointer_exit;

    // The picture tinted by the button's state; null: the Image on the button's own object.
    Image* target_graphic = nullptr;
    Color normal_color = k_white;
    Color pressed_color{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabled_color{0.78f, 0.78f, 0.78f, 0.5f};
    // Pressed, the button and what it holds shrink a little under the finger (off for a screen-sized catcher).
    bool press_shrinks = true;

    // Runs the handlers now, when the button is shown, enabled and interactable; returns whether it did.
    bool click();
    bool is_pressed() const { return m_pressed; }
    // The colour the target graphic is multiplied by in the button's present state.
    Color tint() const;
    // target_graphic, or the Image on the button's own object.
    Image* graphic() const;

    void on_start() override;
    void on_enable() override;
    void on_disable() override { m_pressed = false; }
    void remap(const RefMap& map) override;

private:
    friend class UiEvents;
    bool m_pressed = false;
    bool m_started_once = false;
};

}  // namespace engine
