// What a backend is: the thing that owns a World and runs its frames on some platform (no window for tests and
// the autoplayer, an SDL window, a browser page). The game never sees a backend; the app, the autoplayer and
// the tests drive one through this surface. A new backend derives from Backend and keeps these contracts:
//
//   - It owns its World and makes it current before each frame; the world lives as long as the backend.
//   - Before the first frame it gives the world an audio output (World::set_audio_output) and keeps it alive
//     until the world is gone (players' voices belong to it); the song clock is that output's.
//   - It installs an asset loader (set_asset_loader) and polls it at each frame's start (a frame start hook),
//     so loads finish on the main loop; it uninstalls it when it closes.
//   - Each frame it calls Input::begin_frame(), drains input_queue() into the world's input, feeds its own
//     platform events through Input::apply(), then steps the world once with the frame's time.
//   - Services (ads, the services library behind the Java bridge) are not a backend's: the app wires them.
#pragma once

#include <glm/glm.hpp>

#include <string>

#include "engine/core/input.h"

namespace engine {

class World;

class Backend {
public:
    virtual ~Backend() = default;

    // The world this backend steps.
    virtual World& world() = 0;
    // One frame: the queued input, one world step, drawing where there is something to draw on. False once
    // the app quits ("app quits" has then been raised exactly once), and from then on.
    virtual bool frame() = 0;
    // The app goes to the background (true) or comes back: raises "app paused" once per change; while
    // paused, frames step nothing and queued input waits for the first frame after.
    virtual void set_app_paused(bool paused) = 0;
    virtual bool app_paused() const = 0;
    // Ends the app from the app's side: raises "app quits" unless it has been, and frame() returns false.
    virtual void quit() = 0;
    // Whether "app quits" has been raised by this backend.
    virtual bool quitting() const = 0;
    // Draws the current state and writes what the player sees as PNG. False with a log line when nothing
    // can be drawn (no screen) or the file cannot be written.
    virtual bool save_screenshot(const std::string& path) = 0;

    // Input for the next frame (the autoplayer's and the tests' script), in screen pixels, origin
    // bottom-left; finger 0 is also the mouse's left button, as a touch screen's first finger is.
    // `age`: the press happened this long before the frame's moment (a tap between two frames), where the
    // backend's frames have fixed moments to place it before (headless); elsewhere it counts as delivered.
    void finger_down(glm::vec2 position, int finger = 0, double age = 0.0) {
        m_input.push(InputEvent::down(finger, position), 0, age);
    }
    void finger_move(glm::vec2 position, int finger = 0) { m_input.push(InputEvent::move(finger, position)); }
    void finger_up(glm::vec2 position, int finger = 0) { m_input.push(InputEvent::up(finger, position)); }
    // Pressed for the next frame, released at the start of the one after.
    void key_press(Key key) { m_input.press_key(key); }
    // The mouse pointer at `position` and the wheel turned by `notches` (positive away from the user).
    void mouse_wheel(glm::vec2 position, float notches) {
        m_input.push(InputEvent::move(0, position));
        m_input.push(InputEvent::scroll(notches));
    }
    // The one queue every scripted (and, on the page, every platform) input event waits in.
    InputQueue& input_queue() { return m_input; }

protected:
    Backend() = default;
    Backend(const Backend&) = delete;
    Backend& operator=(const Backend&) = delete;

private:
    InputQueue m_input;
};

}  // namespace engine
