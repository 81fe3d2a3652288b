// The page backend on <emscripten/html5.h>.
#include "engine/web/web_backend.h"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/desktop/gl_api.h"
#include "engine/desktop/renderer.h"
#include "engine/io/asset_loader.h"
#include "engine/platform/device.h"
#include "engine/web/page_js.h"
#include "engine/web/web_audio_output.h"

namespace engine {
namespace {

// Turns browser events and animation frames into input, world steps and drawing. Event handlers
// convert canvas positions to game screen positions and put them in the input queue, which the
// next frame drains before stepping the world. The frame then matches the canvas to its size on
// the page and draws. open() sets up the world, loader and listeners before the graphics context,
// so a failure there still leaves a world that can step. Hiding or leaving the page goes through
// one pause switch, and a paused or quitting backend steps nothing.
constexpr const char* k_canvas = "#canvas";
// A stall (a background tab's last frame, a debugger) never becomes one huge step.
constexpr double k_max_step_seconds = 0.1;

// The listeners are registered with the backend itself as user data, so the cast gets back the
// same object.
WebBackend& backend(void* user) { return *static_cast<WebBackend*>(user); }

EM_BOOL on_touch(int type, const EmscriptenTouchEvent* e, void* user) {
    WebBackend& b = backend(user);
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        // The event lists the other fingers too; without this check a finger resting on the canvas
        // would repeat its neighbour's press or release.
        if (!t.isChanged) continue;
        const glm::vec2 at{static_cast<float>(t.targetX), static_cast<float>(t.targetY)};
        switch (type) {
            case EMSCRIPTEN_EVENT_TOUCHSTART:
                // Only a touch start may assign a pointer. Moves and ends of a touch that has none
                // are dropped, so the game gets no release without a press.
                b.page_pointer(InputEvent::Kind::PointerDown, b.pointer_of_touch(t.identifier, true), at);
                break;
            case EMSCRIPTEN_EVENT_TOUCHMOVE:
                if (int p = b.pointer_of_touch(t.identifier, false); p >= 0)
                    b.page_pointer(InputEvent::Kind::PointerMove, p, at);
                break;
            default:  // end or cancel
                if (int p = b.pointer_of_touch(t.identifier, false); p >= 0) {
                    b.page_pointer(InputEvent::Kind::PointerUp, p, at, 0, type == EMSCRIPTEN_EVENT_TOUCHCANCEL);
                    // Frees the number for the next finger. This comes after the release event is
                    // queued, which still carries it.
                    b.release_touch(t.identifier);
                }
                break;
        }
    }
    return EM_TRUE;  // no scrolling or zooming of the page, and no mouse copies of the touches
}

// The browser counts left 0, middle 1, right 2, while the game takes left 0, right 1, middle 2.
// Further buttons give -1 and are ignored.
int mouse_button(unsigned short button) { return button == 0 ? 0 : button == 1 ? 2 : button == 2 ? 1 : -1; }

EM_BOOL on_mouse(int type, const EmscriptenMouseEvent* e, void* user) {
    WebBackend& b = backend(user);
    const glm::vec2 at{static_cast<float>(e->targetX), static_cast<float>(e->targetY)};
    const int button = mouse_button(e->button);
    switch (type) {
        case EMSCRIPTEN_EVENT_MOUSEDOWN:
            // The mouse shares pointer 0 with the first finger, so game code handles both alike.
            if (button >= 0) b.page_pointer(InputEvent::Kind::PointerDown, 0, at, button);
            break;
        case EMSCRIPTEN_EVENT_MOUSEUP:
            if (button >= 0) b.page_pointer(InputEvent::Kind::PointerUp, 0, at, button);
            break;
        default: b.page_pointer(InputEvent::Kind::PointerMove, 0, at); break;
    }
    return EM_TRUE;
}

EM_BOOL on_wheel(int, const EmscriptenWheelEvent* e, void* user) {
    // A notch of a mouse wheel is about 100 pixels of deltaY; away from the user is negative there.
    const double lines = e->deltaMode == DOM_DELTA_PIXEL ? e->deltaY / 100.0 : e->deltaY / 3.0;
    // The sign is turned so that scrolling away from the user is positive: a deltaY of -100 pixels
    // becomes +1.
    backend(user).page_event(InputEvent::scroll(static_cast<float>(-lines)));
    return EM_TRUE;
}

EM_BOOL on_key(int type, const EmscriptenKeyboardEvent* e, void* user) {
    // Auto-repeats of a held key are dropped, so the game sees one press and one release.
    if (e->repeat) return EM_FALSE;
    const std::string_view key = e->key;
    Key k;
    if (key == "Escape" || key == "Backspace") k = Key::Escape;
    else if (key == " ") k = Key::Space;
    else if (key == "Enter") k = Key::Enter;
    else if (key == "ArrowLeft") k = Key::Left;
    else if (key == "ArrowRight") k = Key::Right;
    else if (key == "ArrowUp") k = Key::Up;
    else if (key == "ArrowDown") k = Key::Down;
    else if (key == "ContextMenu") k = Key::Menu;
    else return EM_FALSE;
    // Only keys mapped above get here and are kept from the browser; the rest return false and
    // keep their usual effect, such as reloading the page.
    backend(user).page_event(InputEvent::key_event(k, type == EMSCRIPTEN_EVENT_KEYDOWN));
    return EM_TRUE;
}

EM_BOOL on_visibility(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
    backend(user).set_paused(e->hidden);
    return EM_FALSE;
}

// Leaving the page (closed, reloaded, navigated away): as going to the background, so the record is written
// and its store write starts while the page is still there.
const char* on_leaving(int, const void*, void* user) {
    backend(user).set_paused(true);
    return nullptr;  // no "leave this page?" question
}

}  // namespace

WebBackend::WebBackend() : m_audio(std::make_unique<WebAudioOutput>()) {
    m_world.make_current();
    m_world.set_audio_output(m_audio.get());
}

WebBackend::~WebBackend() {
    // The hook captures this object and uses its loader, so it is removed before the members go.
    if (m_hook) m_world.remove_frame_start_hook(m_hook);
    // The global loader is cleared only while it is still this one, so a loader installed later by
    // someone else stays.
    if (m_loader && &asset_loader() == m_loader.get()) set_asset_loader(nullptr);
    set_address_opener(nullptr);
    // The renderer was created on this context and is destroyed while the context still exists.
    m_renderer.reset();
    if (m_gl) emscripten_webgl_destroy_context(m_gl);
}

bool WebBackend::open(const WebConfig& config) {
    m_config = config;
    m_world.make_current();
    m_world.screen.width = config.screen_width;
    m_world.screen.height = config.screen_height;

    m_loader = std::make_unique<AssetLoader>();
    set_asset_loader(m_loader.get());
    // Runs at the start of each world frame. The returned id is kept so the destructor can remove
    // the hook.
    m_hook = m_world.add_frame_start_hook([this] { m_loader->poll(); });
    // Web and store pages open in a new tab (open_address lets only those through).
    set_address_opener([](const std::string& address) {
        tr_open_tab(system_address(address).c_str());
        return true;
    });

    // All four touch events share one handler, which tells them apart by type.
    emscripten_set_touchstart_callback(k_canvas, this, EM_TRUE, on_touch);
    emscripten_set_touchmove_callback(k_canvas, this, EM_TRUE, on_touch);
    emscripten_set_touchend_callback(k_canvas, this, EM_TRUE, on_touch);
    emscripten_set_touchcancel_callback(k_canvas, this, EM_TRUE, on_touch);
    emscripten_set_mousedown_callback(k_canvas, this, EM_TRUE, on_mouse);
    emscripten_set_mouseup_callback(k_canvas, this, EM_TRUE, on_mouse);
    emscripten_set_mousemove_callback(k_canvas, this, EM_TRUE, on_mouse);
    emscripten_set_wheel_callback(k_canvas, this, EM_TRUE, on_wheel);
    // Keys are listened for on the window because the canvas receives them only while it has
    // focus.
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, on_key);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, on_key);
    emscripten_set_visibilitychange_callback(this, EM_FALSE, on_visibility);
    emscripten_set_beforeunload_callback(this, on_leaving);

    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_TRUE;
    // The background is copied onto the page's buffer, which a multisampled buffer would refuse.
    attributes.antialias = EM_FALSE;
    // The browser may discard the picture once it is shown, so every frame has to be drawn in
    // full.
    attributes.preserveDrawingBuffer = EM_FALSE;
    attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    m_gl = emscripten_webgl_create_context(k_canvas, &attributes);
    if (m_gl <= 0) {
        log::error("Page: no WebGL2 on this browser");
        // Failure is reported as zero or a negative code. Storing zero keeps the destructor from
        // treating an error code as a context.
        m_gl = 0;
        return false;
    }
    emscripten_webgl_make_context_current(m_gl);
    // The canvas gets its size and viewport before the renderer is created and before any pointer
    // event needs converting.
    update_canvas();
    m_renderer = std::make_unique<Renderer>();
    std::string error;
    if (!m_renderer->create(&error)) {
        log::error("Page: renderer: " + error);
        // An empty renderer is how frame() knows to step the world without drawing.
        m_renderer.reset();
        return false;
    }
    log::info(std::string("Page: WebGL2, ") + reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    EmscriptenVisibilityChangeEvent visibility;
    // A page opened in a background tab gets no visibility change event for that, so the starting
    // state is asked for once.
    if (emscripten_get_visibility_status(&visibility) == EMSCRIPTEN_RESULT_SUCCESS && visibility.hidden)
        set_paused(true);
    return true;
}

// Runs before each draw, so resizing, rotation and zoom are picked up without a resize listener. A
// canvas 400 by 800 CSS pixels at a ratio of 2.5 gets 1000 by 2000 real pixels. The size is at
// least 1 by 1, even when the canvas is laid out with no area.
void WebBackend::update_canvas() {
    double css_w = 0.0, css_h = 0.0;
    emscripten_get_element_css_size(k_canvas, &css_w, &css_h);
    const double ratio = emscripten_get_device_pixel_ratio();
    const int w = std::max(1, static_cast<int>(std::lround(css_w * ratio)));
    const int h = std::max(1, static_cast<int>(std::lround(css_h * ratio)));
    // Setting a canvas size clears it and reallocates its buffer even if the numbers are the same,
    // so it is done only on a change.
    if (w != m_drawable_width || h != m_drawable_height) emscripten_set_canvas_element_size(k_canvas, w, h);
    m_css_width = css_w;
    m_css_height = css_h;
    m_drawable_width = w;
    m_drawable_height = h;
    m_viewport = letterbox(w, h, m_config.screen_width, m_config.screen_height);
}

// Goes from screen to viewport to CSS pixels, flipping y on the way. Take a 540 by 960 screen in a
// viewport 1080 by 1920 placed 120 up in a 1080 by 2160 canvas, shown at 360 by 720 CSS pixels.
// Point (270, 960) lands at x 540 and 2040 up, which is (180, 40) on the page.
glm::vec2 WebBackend::to_page(glm::vec2 screen) const {
    const double sx = m_drawable_width > 0 ? m_css_width / m_drawable_width : 1.0;
    const double sy = m_drawable_height > 0 ? m_css_height / m_drawable_height : 1.0;
    const double x = m_viewport.x + screen.x * m_viewport.width / m_config.screen_width;
    const double y_up = m_viewport.y + screen.y * m_viewport.height / m_config.screen_height;
    return {static_cast<float>(x * sx), static_cast<float>((m_drawable_height - y_up) * sy)};
}

// The opposite way to to_page: CSS pixels are scaled to canvas pixels, then mapped through the
// viewport of the latest update_canvas. The event only waits in the queue here; the game sees it
// when a frame drains it.
void WebBackend::page_pointer(InputEvent::Kind kind, int pointer, glm::vec2 css, int button, bool canceled) {
    const double sx = m_css_width > 0.0 ? m_drawable_width / m_css_width : 1.0;
    const double sy = m_css_height > 0.0 ? m_drawable_height / m_css_height : 1.0;
    InputEvent e;
    e.kind = kind;
    e.pointer = pointer;
    e.button = button;
    e.canceled = canceled;
    e.position = window_to_screen({static_cast<float>(css.x * sx), static_cast<float>(css.y * sy)}, m_viewport,
                                  m_drawable_height, m_config.screen_width, m_config.screen_height);
    input_queue().push(e);
}

int WebBackend::pointer_of_touch(long identifier, bool create) {
    for (auto& [id, pointer] : m_touches)
        if (id == identifier) return pointer;
    if (!create) return -1;
    // Takes the lowest free number. Touches 7 and 9 become pointers 0 and 1; if 7 lifts and 12
    // lands while 9 stays down, 12 becomes pointer 0.
    int pointer = 0;
    while (std::any_of(m_touches.begin(), m_touches.end(), [&](auto& t) { return t.second == pointer; })) ++pointer;
    m_touches.emplace_back(identifier, pointer);
    return pointer;
}

void WebBackend::release_touch(long identifier) {
    std::erase_if(m_touches, [&](auto& t) { return t.first == identifier; });
}

void WebBackend::set_paused(bool paused) {
    // Hiding and leaving may both report the same pause; the world and the listener are told once.
    if (paused == m_paused) return;
    m_paused = paused;
    m_world.app_paused(paused);
    m_last_ms = -1.0;  // no frame spans the pause
    // Comes after the world has been told, so what its pause handlers wrote to storage is included
    // in the sync.
    if (paused) tr_data_sync();
    if (on_paused) on_paused(paused);
}

bool WebBackend::frame() {
    frame(emscripten_get_now());
    return !m_quitting;
}

void WebBackend::quit() {
    if (m_quitting) return;
    // Set before the world is told, so a handler that calls quit() again returns at once.
    m_quitting = true;
    m_world.app_quits();
}

bool WebBackend::save_screenshot(const std::string& path) {
    log::error("Screenshot: the page takes none (" + path + ")");
    return false;
}

void WebBackend::frame(double now_ms) {
    m_world.make_current();
    // A hidden page gets no frames in most browsers; where it does, they run nothing.
    if (m_paused || m_quitting) return;
    if (m_last_ms >= 0.0) {
        const double gap = now_ms - m_last_ms;
        // A running average of the time between frames, moving a tenth of the way each time: at 16
        // ms, a gap of 26 ms gives 17 ms. Gaps of 100 ms or more are stalls and would spoil it.
        if (gap > 0.0 && gap < 100.0) m_interval_ms += 0.1 * (gap - m_interval_ms);
    }
    // With no earlier frame, at the start or after a pause, the average interval serves as the
    // step. Otherwise a 2 second gap counts as 0.1 seconds, and a clock that went back counts as
    // zero.
    const double dt = m_last_ms < 0.0 ? m_interval_ms / 1000.0
                                       : std::clamp((now_ms - m_last_ms) / 1000.0, 0.0, k_max_step_seconds);
    m_last_ms = now_ms;
    // The frame made now reaches the screen at the next refresh: the world (and the song) are taken then.
    // The browser does not say when a frame was presented, so the frame counts as seen at that moment.
    m_audio->set_frame_lead(m_interval_ms / 1000.0);
    m_world.time.shown_lag = 0.0;

    m_world.input.begin_frame();
    // A press and release inside one frame would never show the press: the release waits a frame.
    input_queue().drain(m_world.input, true);
    m_world.step(static_cast<float>(dt));
    if (!m_renderer) return;
    emscripten_webgl_make_context_current(m_gl);
    // Done after the step, just before drawing, so pointer events arriving until the next frame
    // are converted with the viewport of the picture on screen.
    update_canvas();
    m_renderer->draw(m_world, m_viewport, m_drawable_width, m_drawable_height);
    ++m_frames_drawn;
    // Tells the page once, and only after a picture has really been drawn.
    if (m_frames_drawn == 1) tr_first_frame();
}

}  // namespace engine
