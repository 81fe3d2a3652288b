// Button presses and clicks, and list drags, from the frame's touches.
#include "engine/ui/ui_events.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/scroll_list.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_draw_list.h"
#include "engine/ui/ui_rect.h"

namespace engine {

// Follows one pointer through the frame and turns it into scrolls, hover calls and clicks.
// process() runs the wheel and the hover first, then carries a tracked pointer on through move()
// and end(), and starts a new one with begin() when none is tracked. hit_test() rebuilds the draw
// list on each call. begin() keeps the button and list it found in handles, move() can take the
// touch from the button and give it to the list, and end() settles click or fling before it clears
// that state.
UiEvents& World::ui_events() { return system<UiEvents>(SystemPhase::Input); }

namespace {

// A button catches taps over its whole box even with no picture or text, and even while it is not
// interactable.
bool catches_taps(const UiDrawItem& item) {
    if (item.image && item.image->raycast_target) return true;
    if (item.text && item.text->raycast_target) return true;
    auto* b = item.rect->object()->get_component<Button>();
    return b && b->enabled();
}

const Touch* find_touch(const Input& in, int finger) {
    for (const Touch& t : in.touches())
        if (t.finger_id == finger) return &t;
    return nullptr;
}

}  // namespace

UiEvents::Hit UiEvents::hit_test(glm::vec2 screen_point) const {
    const std::vector<UiDrawItem>& items = m_draw_list.build(m_world);
    // Later items draw over earlier ones, so the search runs backwards and stops at the topmost
    // catcher.
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        // Canvases can differ in scale, so the point is converted with the fit of the item's own
        // canvas.
        const glm::vec2 p = it->fit.to_canvas(screen_point);
        if (!it->box.contains(p) || (it->clip && !it->clip->contains(p)) || !catches_taps(*it)) continue;
        // The topmost catcher decides; the tap goes to the button and the list it belongs to.
        Hit hit;
        for (SceneObject* o = it->rect->object(); o; o = o->parent()) {
            if (!hit.button)
                if (auto* b = o->get_component<Button>(); b && b->enabled()) hit.button = b;
            if (!hit.list)
                if (auto* l = o->get_component<ScrollList>(); l && l->enabled()) hit.list = l;
        }
        // Returned even when neither was found: a plain panel that catches taps ends the search
        // and so shields what lies under it.
        return hit;
    }
    return {};
}

Button* UiEvents::find_button_at(glm::vec2 screen_point) const {
    Button* b = hit_test(screen_point).button;
    return b && b->interactable && b->is_active_and_enabled() ? b : nullptr;
}

void UiEvents::wheel() {
    const float notches = m_world.input.axis("Mouse ScrollWheel") * 10.0f;
    if (notches == 0.0f) return;
    ScrollList* list = hit_test(m_world.input.pointer_position()).list;
    if (!list || !list->is_active_and_enabled()) return;
    list->stop();
    // The wheel turned toward the user (negative) moves the rows up, as on every desktop.
    list->scroll_by(-notches * list->wheel_step);
}

void UiEvents::watch_hover(Button& button) {
    if (button.on_pointer_enter.empty() && button.on_pointer_exit.empty()) return;
    for (const Handle<Button>& h : m_hover_listeners)
        if (h.get() == &button) return;
    m_hover_listeners.emplace_back(&button);
}

void UiEvents::hover() {
    Button* was = m_hovered.get();
    std::erase_if(m_hover_listeners, [](const Handle<Button>& h) { return !h.get() || !h.get()->is_active_and_enabled(); });
    // A hit test walks the whole UI: not for every moving finger of play, only while a button listens.
    if (m_hover_listeners.empty() && !was) return;
    const glm::vec2 p = m_world.input.pointer_position();
    // A still pointer needs no new search, unless the hovered button was hidden under it and has
    // yet to hear the exit.
    if (p == m_hover_at && (!was || was->is_active_and_enabled())) return;
    m_hover_at = p;
    Button* now = hit_test(p).button;
    if (now && !now->is_active_and_enabled()) now = nullptr;
    if (now == was) return;
    m_hovered = now;
    if (was) was->on_pointer_exit.invoke();
    if (now) now->on_pointer_enter.invoke();
}

void UiEvents::process() {
    const Input& in = m_world.input;
    wheel();
    hover();
    if (m_tracking && !m_from_mouse) {
        const Touch* t = find_touch(in, m_finger);
        if (!t) {
            // The finger is missing from this frame and its end was not seen, so it counts as
            // canceled: no click, no fling.
            end(m_last, true);
        } else if (t->phase == TouchPhase::Began) {
            end(m_last, true);  // the finger went down again: a new touch
        } else if (t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled) {
            // The last stretch of movement goes in first: it may pass the drag threshold, and then
            // end() must not click.
            move(t->position);
            end(t->position, t->phase == TouchPhase::Canceled);
        } else {
            move(t->position);
        }
    } else if (m_tracking) {
        const glm::vec2 p = in.pointer_position();
        move(p);
        if (in.mouse_button_up(0) || !in.mouse_button(0)) end(p, false);
    }
    // end() clears m_tracking, so a touch that begins in the same frame is picked up below at
    // once.
    if (m_tracking) return;
    for (const Touch& t : in.touches()) {
        if (t.phase != TouchPhase::Began) continue;
        m_from_mouse = false;
        m_finger = t.finger_id;
        begin(t.position);
        return;
    }
    if (in.touch_count() == 0 && in.mouse_button_down(0)) {
        m_from_mouse = true;
        begin(in.pointer_position());
    }
}

void UiEvents::begin(glm::vec2 p) {
    m_tracking = true;
    m_dragging = false;
    m_start = m_last = p;
    m_drag_velocity = 0.0f;
    const Hit hit = hit_test(p);
    m_list = hit.list;
    if (ScrollList* list = m_list.get()) list->stop();  // a finger on a coasting list holds it
    if (hit.button && hit.button->interactable && hit.button->is_active_and_enabled()) {
        m_pressed = hit.button;
        hit.button->m_pressed = true;
    }
}

void UiEvents::move(glm::vec2 p) {
    const glm::vec2 from = m_last;
    m_last = p;
    ScrollList* list = m_list.get();
    if (!list || !list->is_active_and_enabled()) return;
    glm::vec2 moved = p - from;
    if (!m_dragging) {
        // At 320 dpi the default of 10 becomes 10 * 320 / 160 = 20 pixels.
        const float threshold = drag_threshold * std::max(m_world.screen.dpi, 1.0f) / 160.0f;
        if (glm::length(p - m_start) <= threshold) return;
        // From here the touch belongs to the list, which follows the finger from where it went down.
        m_dragging = true;
        release_press();
        // With a threshold of 10, a finger going from y 100 to 106 scrolls nothing; at 112 the
        // list gets all 12 pixels, not just the last 6.
        moved = p - m_start;
    }
    const auto* box = list->object()->get_component<UiRect>();
    const Canvas* canvas = box ? box->canvas() : nullptr;
    const float pixels_per_unit = canvas ? std::max(canvas->scale(), 1e-3f) : 1.0f;
    const float units = moved.y / pixels_per_unit;
    list->scroll_by(units);
    const float dt = m_world.time.unscaled_delta_time;
    // Half old value, half new: two frames of 6 units in 0.02 s (300 per second) bring it from 0
    // to 150, then to 225. The test on dt avoids a division by zero.
    if (dt > 0.0f) m_drag_velocity = 0.5f * m_drag_velocity + 0.5f * (units / dt);
}

void UiEvents::end(glm::vec2 p, bool canceled) {
    Button* pressed = m_pressed.get();
    // Worked out before release_press() empties the handle and m_dragging is reset.
    const bool click = pressed && !canceled && !m_dragging && hit_test(p).button == pressed;
    if (ScrollList* list = m_list.get(); list && m_dragging && !canceled) list->fling(m_drag_velocity);
    release_press();
    m_tracking = false;
    m_dragging = false;
    m_list = nullptr;
    // Comes last, so the handler runs when the touch has already been let go.
    if (click) pressed->click();
}

void UiEvents::release_press() {
    if (Button* b = m_pressed.get()) b->m_pressed = false;
    m_pressed = nullptr;
}

glm::vec2 UiEvents::screen_center_of(const UiRect& rect) { return rect.screen_rect().center(); }

glm::vec2 UiEvents::screen_center_of(const SceneObject& object) {
    if (auto* r = object.get_component<UiRect>()) return screen_center_of(*r);
    log::warning("UI: " + object.name() + " has no UiRect; tapping the middle of the screen");
    const World* w = object.world();
    if (!w) return {270.0f, 480.0f};
    return {static_cast<float>(w->screen.width) * 0.5f, static_cast<float>(w->screen.height) * 0.5f};
}

}  // namespace engine
