// The page backend: a WebGL2 canvas filling the page at the device's pixel ratio, frames paced by the
// browser's animation frames, touches and the mouse through the one input path, Web Audio, and the page's
// visibility as the app's pause (a phone sends a hidden tab to the background).
#pragma once

#include <glm/glm.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/backend.h"
#include "engine/core/input.h"
#include "engine/core/world.h"
#include "engine/desktop/viewport.h"

namespace engine {

class AssetLoader;
class Renderer;
class WebAudioOutput;

struct WebConfig {
    // The screen the game sees (input positions, layout); the canvas shows it 9:16 inside the page.
    int screen_width = 540;
    int screen_height = 960;
};

class WebBackend final : public Backend {
public:
    WebBackend();
    ~WebBackend() override;

    // Makes the WebGL2 context on the page's canvas and the renderer, and listens to the page. False with a
    // log line without WebGL2 (the world still steps, nothing is drawn).
    bool open(const WebConfig& config = {});

    // One animation frame at the browser's `now_ms` (performance.now()): input, one world step, drawing.
    void frame(double now_ms);
    // An animation frame at the browser's clock now.
    bool frame() override;

    World& world() override { return m_world; }
    void set_app_paused(bool paused) override { set_paused(paused); }
    bool app_paused() const override { return m_paused; }
    // A page does not end itself: raises "app quits" once (the record is saved), frames go on stepping nothing.
    void quit() override;
    bool quitting() const override { return m_quitting; }
    // The browser takes screenshots of the page itself: one log line, false.
    bool save_screenshot(const std::string& path) override;
    long long frames_drawn() const { return m_frames_drawn; }
    // The page's canvas in CSS pixels, and where a screen point (origin bottom-left) is on it.
    glm::vec2 to_page(glm::vec2 screen) const;

    // The autoplayer's input (Backend::finger_down...) waits in the same queue as the page's own events.

    // The page was hidden or shown again.
    void set_paused(bool paused);
    // Called after the pause changed (a hidden page gets no frames to tell it in).
    std::function<void(bool paused)> on_paused;
    // The page's events, in CSS pixels of the canvas (origin top-left); `pointer` as InputEvent counts them.
    void page_pointer(InputEvent::Kind kind, int pointer, glm::vec2 css, int button = 0, bool canceled = false);
    void page_event(const InputEvent& event) { input_queue().push(event); }
    // Touch identifiers of the page as pointers: the first finger down is pointer 0 (the game's mouse).
    int pointer_of_touch(long identifier, bool create);
    void release_touch(long identifier);

private:
    void update_canvas();

    WebConfig m_config;
    std::unique_ptr<WebAudioOutput> m_audio;  // outlives the world
    World m_world;
    std::unique_ptr<AssetLoader> m_loader;
    std::unique_ptr<Renderer> m_renderer;
    int m_gl = 0;  // EMSCRIPTEN_WEBGL_CONTEXT_HANDLE
    std::vector<std::pair<long, int>> m_touches;  // page touch identifier -> pointer
    PixelRect m_viewport;
    int m_drawable_width = 0, m_drawable_height = 0;
    double m_css_width = 0.0, m_css_height = 0.0;
    double m_last_ms = -1.0;
    double m_interval_ms = 1000.0 / 60.0;
    bool m_paused = false;
    bool m_quitting = false;
    long long m_frames_drawn = 0;
    int m_hook = 0;
};

}  // namespace engine
