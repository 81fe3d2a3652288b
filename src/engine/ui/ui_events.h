// Turns this frame's touches into presses and clicks of the UI's buttons, and drags into list scrolls.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/core/frame_system.h"
#include "engine/core/handle.h"
#include "engine/ui/ui_draw_list.h"

namespace engine {

class World;
class Button;
class ScrollList;
class UiRect;
class SceneObject;

// One pointer: the first touch (or the left mouse button when there are no touches). A touch that goes down
// over a shown, interactable button presses it; coming up over the same button clicks it (handlers run inside
// process(), in the frame's input phase). A touch that moves more than drag_threshold pixels over a ScrollList
// scrolls the list and no longer clicks; released while moving it flings the list. The mouse wheel scrolls the
// list under the pointer, and a button hears the pointer enter and leave its box. The topmost element that catches taps (an Image with raycast_target,
// a Text with raycast_target, a Button's own box) decides: a panel drawn over a button blocks it.
class UiEvents : public FrameSystem {
public:
    explicit UiEvents(World& world) : m_world(world) {}
    void process();
    void run_phase(double) override { process(); }

    // The shown, interactable button a tap at this screen point would press; null when none or blocked.
    Button* find_button_at(glm::vec2 screen_point) const;
    // The button pressed by the touch in progress, if any.
    Button* pressed_button() const { return m_pressed.get(); }
    bool is_dragging() const { return m_dragging; }

    // Screen pixels of a box's drawn centre: where a scripted tap lands to hit it.
    static glm::vec2 screen_center_of(const UiRect& rect);
    // The same for an object's UiRect; the screen centre (with a warning) when it has none.
    static glm::vec2 screen_center_of(const SceneObject& object);

    // `button`, shown, listens for the pointer entering or leaving it (Button does this when it starts and when it
    // is shown again); the pointer's button is looked for only while such a button is shown.
    void watch_hover(Button& button);

    float drag_threshold = 10.0f;  // screen pixels at 160 dpi; scaled with the screen's dpi

private:
    struct Hit {
        Button* button = nullptr;      // nearest Button above the topmost tap catcher (any state)
        ScrollList* list = nullptr;    // nearest ScrollList above it
    };
    Hit hit_test(glm::vec2 screen_point) const;
    void begin(glm::vec2 p);
    void move(glm::vec2 p);
    void end(glm::vec2 p, bool canceled);
    void release_press();
    void wheel();
    void hover();

    World& m_world;
    mutable UiDrawList m_draw_list;  // hit tests reuse its buffers
    bool m_tracking = false;
    bool m_from_mouse = false;
    int m_finger = 0;
    glm::vec2 m_start{0.0f};
    glm::vec2 m_last{0.0f};
    bool m_dragging = false;
    float m_drag_velocity = 0.0f;  // canvas units per second, smoothed over the last frames of the drag
    Handle<Button> m_pressed;
    Handle<ScrollList> m_list;
    // The button under the pointer, for its enter / exit handlers; looked for when the pointer moves.
    Handle<Button> m_hovered;
    std::vector<Handle<Button>> m_hover_listeners;  // shown when listed; the hidden and gone leave at hover()
    glm::vec2 m_hover_at{-1.0f};
};

}  // namespace engine
