// The page backend: a WebGL2 canvas filling the page at the device's pixel ratio, frames paced by the
// browser's animation frames, touches and the mouse through the one input path, Web Audio, and the page's
// visibility as the app's pause (a phone sends a hidden tab to the background).
#pragma once

#include <glm/glm.hpp>

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/input.h"
#include "engine/core/world.h"
#include "engine/desktop/viewport.h"
#include "engine/simulated/services_host.h"

namespace engine {

class AssetLoader;
class Renderer;
class WebAudioOutput;

struct WebConfig {
    // The screen the game sees (input positions, layout); the canvas shows it 9:16 inside the page.
    int screen_width = 540;
    int screen_height = 960;
    // `false`: every rewarded video is "not ready" and every interstitial fails to load.
    bool ads_enabled = true;
    // The simulated services library's class names and answer delays (its ads_enabled comes from above).
    SimulatedServicesConfig services;
};

class WebBackend {
public:
    WebBackend();
    ~WebBackend();
    WebBackend(const WebBackend&) = delete;
    WebBackend& operator=(const WebBackend&) = delete;

    // Makes the WebGL2 context on the page's canvas and the renderer, and listens to the page. False with a
    // log line without WebGL2 (the world still steps, nothing is drawn).
    bool open(const WebConfig& config = {});

    // One animation frame at the browser's `now_ms` (performance.now()): input, one world step, drawing.
    void frame(double now_ms);

    World& world() { return m_world; }
    SimulatedServices& simulated_services() { return m_simulated->services(); }
    SimulatedRewardedAds& simulated_rewarded_ads() { return m_simulated->rewarded(); }
    bool app_paused() const { return m_paused; }
    long long frames_drawn() const { return m_frames_drawn; }
    // The page's canvas in CSS pixels, and where a screen point (origin bottom-left) is on it.
    glm::vec2 to_page(glm::vec2 screen) const;

    // Input for the autoplayer, in screen pixels (origin bottom-left): queued with the page's own events and
    // delivered at the start of the next frame.
    void finger_down(glm::vec2 position, int finger = 0);
    void finger_move(glm::vec2 position, int finger = 0);
    void finger_up(glm::vec2 position, int finger = 0);

    // The page was hidden or shown again.
    void set_paused(bool paused);
    // Called after the pause changed (a hidden page gets no frames to tell it in).
    std::function<void(bool paused)> on_paused;
    // The page's events, in CSS pixels of the canvas (origin top-left); `pointer` as InputEvent counts them.
    void page_pointer(InputEvent::Kind kind, int pointer, glm::vec2 css, int button = 0, bool canceled = false);
    void page_event(const InputEvent& event) { m_queue.push_back(event); }
    // Touch identifiers of the page as pointers: the first finger down is pointer 0 (the game's mouse).
    int pointer_of_touch(long identifier, bool create);
    void release_touch(long identifier);

private:
    void update_canvas();
    void deliver_queue();

    WebConfig m_config;
    std::unique_ptr<WebAudioOutput> m_audio;  // outlives the world
    World m_world;
    std::unique_ptr<AssetLoader> m_loader;
    std::unique_ptr<SimulatedServicesHost> m_simulated;
    std::unique_ptr<Renderer> m_renderer;
    int m_gl = 0;  // EMSCRIPTEN_WEBGL_CONTEXT_HANDLE
    std::vector<InputEvent> m_queue;
    std::vector<std::pair<long, int>> m_touches;  // page touch identifier -> pointer
    PixelRect m_viewport;
    int m_drawable_width = 0, m_drawable_height = 0;
    double m_css_width = 0.0, m_css_height = 0.0;
    double m_last_ms = -1.0;
    double m_interval_ms = 1000.0 / 60.0;
    bool m_paused = false;
    long long m_frames_drawn = 0;
    int m_hook = 0;
};

}  // namespace engine
