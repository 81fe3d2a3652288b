// Input state of one frame, fed by the backend between frames.
#include "engine/core/input.h"

#include <algorithm>

namespace engine {

glm::vec2 Input::pointer_position() const {
    // On a touch screen the pointer is the first touch.
    if (!m_touches.empty()) return m_touches.front().position;
    return m_mouse;
}

// Mouse movement and wheel are the frame's accumulated totals divided by ten, so a 25 pixel move
// to the right reads 2.5. An unknown name reads 0 without an error.
float Input::axis(std::string_view name) const {
    if (name == "Mouse X") return m_mouse_delta.x / 10.0f;
    if (name == "Mouse Y") return m_mouse_delta.y / 10.0f;
    if (name == "Mouse ScrollWheel") return m_scroll / 10.0f;
    return 0.0f;
}

// Has to run before the frame's events are applied, since it clears what they accumulate. Held
// buttons and keys are left alone; only the one-frame down and up marks go.
void Input::begin_frame() {
    // A lifted touch stays listed through the frame it ended in, so game code can see that phase,
    // and is dropped here.
    std::erase_if(m_touches, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (auto& t : m_touches) {
        t.phase = TouchPhase::Stationary;
        t.delta = glm::vec2(0.0f);
    }
    m_mouse_delta = glm::vec2(0.0f);
    m_scroll = 0.0f;
    m_press_age = 0.0;
    m_mouse_down.fill(false);
    m_mouse_up.fill(false);
    m_key_down.fill(false);
}

Touch* Input::find(int finger_id) {
    for (auto& t : m_touches)
        if (t.finger_id == finger_id) return &t;
    return nullptr;
}

// Being listed is not enough: an ended or canceled touch remains until the next begin_frame().
bool Input::finger_is_down(int finger_id) const {
    for (auto& t : m_touches)
        if (t.finger_id == finger_id && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) return true;
    return false;
}

void Input::finger_down(int finger_id, glm::vec2 position) {
    // One entry per finger id: a second press reuses the entry and starts its delta again.
    if (Touch* t = find(finger_id)) {
        t->position = position;
        t->delta = glm::vec2(0.0f);
        t->phase = TouchPhase::Began;
        return;
    }
    m_touches.push_back(Touch{finger_id, position, glm::vec2(0.0f), TouchPhase::Began});
}

void Input::finger_move(int finger_id, glm::vec2 position) {
    Touch* t = find(finger_id);
    if (!t) return;
    // Adds up over several moves in a frame: from x 10 to 14 to 20 gives a delta of 10.
    t->delta += position - t->position;
    t->position = position;
    // A touch keeps "began" for the frame it went down in.
    if (t->phase == TouchPhase::Stationary) t->phase = TouchPhase::Moved;
}

void Input::finger_up(int finger_id, glm::vec2 position, bool canceled) {
    Touch* t = find(finger_id);
    if (!t) return;
    t->delta += position - t->position;
    t->position = position;
    t->phase = canceled ? TouchPhase::Canceled : TouchPhase::Ended;
}

void Input::apply(const InputEvent& e) {
    using Kind = InputEvent::Kind;
    switch (e.kind) {
        case Kind::PointerDown:
            // Pointer 0 drives both the mouse and finger 0; other pointers are touches only.
            if (e.pointer != 0) return finger_down(e.pointer, e.position);
            mouse_move(e.position);
            mouse_press(e.button, true);
            if (e.button == 0) {
                finger_down(0, e.position);
                m_pointer_touching = true;
            }
            return;
        case Kind::PointerMove:
            if (e.pointer != 0) return finger_move(e.pointer, e.position);
            mouse_move(e.position);
            // Without the left button down, a move changes the mouse position but no touch.
            if (m_pointer_touching) finger_move(0, e.position);
            return;
        case Kind::PointerUp:
            if (e.pointer != 0) return finger_up(e.pointer, e.position, e.canceled);
            mouse_move(e.position);
            mouse_press(e.button, false);
            if (e.button == 0 && m_pointer_touching) {
                finger_up(0, e.position, e.canceled);
                m_pointer_touching = false;
            }
            return;
        case Kind::Wheel: scroll(e.wheel); return;
        case Kind::Key: key_event(e.key, e.pressed); return;
    }
}

void Input::mouse_move(glm::vec2 position) {
    m_mouse_delta += position - m_mouse;
    m_mouse = position;
}

void Input::mouse_press(int button, bool pressed) {
    if (!valid(button)) return;
    // Only a change of state counts, so a repeated press while held raises no second down mark.
    if (pressed && !m_mouse_held[button]) m_mouse_down[button] = true;
    if (!pressed && m_mouse_held[button]) m_mouse_up[button] = true;
    m_mouse_held[button] = pressed;
}

void Input::key_event(Key key, bool pressed) {
    int k = static_cast<int>(key);
    if (pressed && !m_key_held[k]) m_key_down[k] = true;
    m_key_held[k] = pressed;
}

void InputQueue::push(const InputEvent& event, int frames_later, double age) {
    m_entries.push_back({event, frames_later, age});
}

void InputQueue::press_key(Key key) { m_entries.push_back({InputEvent::key_event(key, true), 0, 0.0, true}); }

InputQueue::Drained InputQueue::drain(Input& in, bool hold_fresh_releases) {
    // Releases come before new events; otherwise pressing the same key in consecutive frames would
    // find it still held and raise no new key down.
    for (Key k : m_to_release) in.apply(InputEvent::key_event(k, false));
    m_to_release.clear();
    Drained drained;
    m_waiting.clear();
    m_pressed_now.clear();
    bool holding = false;
    for (Entry& e : m_entries) {
        const InputEvent& ev = e.event;
        const bool fresh = std::find(m_pressed_now.begin(), m_pressed_now.end(), ev.pointer) != m_pressed_now.end();
        // With holding on, down, up, down for one pointer in a single drain applies only the first
        // down. The up and everything queued after it wait, in order, for the next drain, where
        // the press is no longer fresh.
        holding |= hold_fresh_releases && ev.kind == InputEvent::Kind::PointerUp && fresh;
        if (holding) {
            m_waiting.push_back(e);
            continue;
        }
        // An entry with 2 here is passed over by two drains and applied by the third; later
        // entries may overtake it.
        if (e.frames_later > 0) {
            --e.frames_later;
            m_waiting.push_back(e);
            continue;
        }
        in.apply(ev);
        if (ev.kind == InputEvent::Kind::PointerDown) {
            m_pressed_now.push_back(ev.pointer);
            drained.pressed = true;
            // With several presses in one drain, the last one's age is reported.
            drained.press_age = e.age;
        } else if (e.one_frame) {
            m_to_release.push_back(ev.key);
        }
    }
    m_entries.swap(m_waiting);
    return drained;
}

}  // namespace engine
