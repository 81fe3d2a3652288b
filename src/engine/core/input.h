// Touches with phases, the pointer, mouse buttons, named axes and keys, as one frame sees them.
#pragma once

#include <glm/glm.hpp>

#include <array>
#include <string_view>
#include <vector>

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int finger_id = 0;
    glm::vec2 position{0.0f};  // screen pixels, origin bottom-left
    glm::vec2 delta{0.0f};
    TouchPhase phase = TouchPhase::Began;
};

// Escape is also the platform's back key; Menu is the menu key (the log window opens on it).
enum class Key { Escape, Space, Enter, Left, Right, Up, Down, Menu, P, Count };

struct Screen {
    int width = 540;
    int height = 960;
    float dpi = 160.0f;
    bool cursor_visible = true;
    bool cursor_locked = false;
};

// One input event as every backend hands it over, in screen pixels (origin bottom-left). Pointer 0 is the
// mouse, or the finger a backend without a mouse treats as one: its left button is also touch 0, so a click and
// a tap read the same to the game. Pointers 1 and up are further fingers (touch only).
struct InputEvent {
    enum class Kind { PointerDown, PointerMove, PointerUp, Wheel, Key };
    Kind kind = Kind::PointerMove;
    int pointer = 0;
    int button = 0;  // of pointer 0: 0 left, 1 middle, 2 right
    glm::vec2 position{0.0f};
    bool canceled = false;  // PointerUp: the system took the touch away
    float wheel = 0.0f;     // Wheel: steps, positive away from the user
    Key key = Key::Escape;  // Key
    bool pressed = false;   // Key

    static InputEvent down(int pointer, glm::vec2 at, int button = 0) { return {Kind::PointerDown, pointer, button, at}; }
    static InputEvent move(int pointer, glm::vec2 at) { return {Kind::PointerMove, pointer, 0, at}; }
    static InputEvent up(int pointer, glm::vec2 at, int button = 0) { return {Kind::PointerUp, pointer, button, at}; }
    static InputEvent scroll(float steps) { return {Kind::Wheel, 0, 0, {}, false, steps}; }
    static InputEvent key_event(Key k, bool down) { return {Kind::Key, 0, 0, {}, false, 0.0f, k, down}; }
};

class Input {
public:
    // Game side.
    int touch_count() const { return static_cast<int>(m_touches.size()); }
    const Touch& touch(int index) const { return m_touches.at(static_cast<std::size_t>(index)); }
    const std::vector<Touch>& touches() const { return m_touches; }
    glm::vec2 pointer_position() const;
    bool mouse_button(int button) const { return valid(button) && m_mouse_held[button]; }
    bool mouse_button_down(int button) const { return valid(button) && m_mouse_down[button]; }
    bool mouse_button_up(int button) const { return valid(button) && m_mouse_up[button]; }
    // "Mouse X" / "Mouse Y": pointer motion this frame, one unit per 10 pixels; "Mouse ScrollWheel": wheel
    // steps this frame / 10. Unknown names read 0.
    float axis(std::string_view name) const;
    bool key_down(Key key) const { return m_key_down[static_cast<int>(key)]; }
    bool key(Key key) const { return m_key_held[static_cast<int>(key)]; }
    // Reads a press and takes it: nobody else sees it this frame (an overlay that closes on the back key).
    bool take_key_down(Key key) {
        const bool down = key_down(key);
        m_key_down[static_cast<int>(key)] = false;
        return down;
    }
    // For a press of this frame: how long before the frame's moment (the time its world is taken at) it
    // happened, seconds; 0 when it came at that moment or nothing was pressed. A rhythm tap is timed by it.
    double press_age() const { return m_press_age; }

    // Backend side. begin_frame() ages last frame's state; the events of this frame follow it, each through
    // apply(), the one entry point of every backend (InputQueue::drain calls it for queued events).
    void begin_frame();
    void apply(const InputEvent& event);
    void finger_down(int finger_id, glm::vec2 position);
    void finger_move(int finger_id, glm::vec2 position);
    void finger_up(int finger_id, glm::vec2 position, bool canceled = false);
    void mouse_move(glm::vec2 position);
    void mouse_press(int button, bool pressed);
    void scroll(float amount) { m_scroll += amount; }
    void key_event(Key key, bool pressed);
    bool finger_is_down(int finger_id) const;
    void set_press_age(double seconds) { m_press_age = seconds; }

private:
    static bool valid(int button) { return button >= 0 && button < 3; }
    Touch* find(int finger_id);

    std::vector<Touch> m_touches;
    bool m_pointer_touching = false;  // pointer 0's left button is down, so it is also touch 0
    glm::vec2 m_mouse{0.0f};
    glm::vec2 m_mouse_delta{0.0f};
    float m_scroll = 0.0f;
    double m_press_age = 0.0;
    std::array<bool, 3> m_mouse_held{}, m_mouse_down{}, m_mouse_up{};
    std::array<bool, static_cast<int>(Key::Count)> m_key_held{}, m_key_down{};
};

// Input events waiting for a frame: the script of the autoplayer and the tests, and a page's own events. Every
// backend drains it right after Input::begin_frame(), before the world steps, so an event pushed between two
// frames is seen by the next one whichever backend runs.
class InputQueue {
public:
    // Delivered at the next frame drained, or `frames_later` frames after it. `age` (a pointer down): the press
    // happened this long before that frame's moment (a tap between two frames).
    void push(const InputEvent& event, int frames_later = 0, double age = 0.0);
    // Pressed for one frame: the key goes down at the next frame drained and up at the start of the one after.
    void press_key(Key key);
    bool empty() const { return m_entries.empty() && m_to_release.empty(); }

    // What a drain delivered that the backend times: the latest pointer down, and its age.
    struct Drained {
        bool pressed = false;
        double press_age = 0.0;
    };
    // Releases the keys pressed for the frame before, then applies the events due, in the order pushed.
    // `hold_fresh_releases`: a release of a pointer pressed in this same drain would hide the press from the
    // game, so it and everything after it (the order stays) wait for the next frame.
    Drained drain(Input& input, bool hold_fresh_releases = false);

private:
    struct Entry {
        InputEvent event;
        int frames_later = 0;
        double age = 0.0;
        bool one_frame = false;  // a scripted key press, released by the next drain
    };
    std::vector<Entry> m_entries;
    std::vector<Entry> m_waiting;  // drain()'s scratch, kept so a frame allocates nothing
    std::vector<int> m_pressed_now;
    std::vector<Key> m_to_release;
};

}  // namespace engine
