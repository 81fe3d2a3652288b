// The desktop frame: SDL events become input and app events, the world steps, the renderer draws, we pace.
#include "engine/desktop/desktop_backend.h"

#include <GL/glew.h>
#include <SDL2/SDL.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <future>
#include <iterator>
#include <map>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/audio/audio_output.h"
#include "engine/desktop/log_window_overlay.h"
#include "engine/desktop/audio/mixing_audio_output.h"
#include "engine/desktop/renderer.h"
#include "engine/desktop/screenshot.h"
#include "engine/io/asset_loader.h"
#include "engine/io/picture.h"
#include "engine/core/log.h"
#include "engine/platform/device.h"
#include "engine/platform/process_stats.h"

namespace engine {
namespace {

bool env_set(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// The window manager shows this picture for the window (task bar, switcher); without it, a generic one.
void set_window_icon(SDL_Window* window, const Picture& picture) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(picture.rgba.data()),
                                                              picture.width, picture.height, 32, picture.width * 4,
                                                              SDL_PIXELFORMAT_RGBA32);
    if (!surface) return;
    SDL_SetWindowIcon(window, surface);  // SDL copies the pixels
    SDL_FreeSurface(surface);
}

// SIGINT and SIGTERM end the app through the frame loop, so "app quits" runs and the record is saved.
std::atomic<bool> g_signalled{false};
extern "C" void on_quit_signal(int) { g_signalled.store(true); }

struct SavedSignals {
    struct sigaction interrupt {};
    struct sigaction terminate {};
};
SavedSignals g_saved_signals;

Key map_key(SDL_Keycode code, bool& known) {
    known = true;
    switch (code) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK: return Key::Escape;
        case SDLK_SPACE: return Key::Space;
        case SDLK_p: return Key::P;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return Key::Enter;
        case SDLK_LEFT: return Key::Left;
        case SDLK_RIGHT: return Key::Right;
        case SDLK_UP: return Key::Up;
        case SDLK_DOWN: return Key::Down;
        case SDLK_MENU:
        case SDLK_APPLICATION: return Key::Menu;
        default: known = false; return Key::Escape;
    }
}

int mouse_button_index(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return -1;
    }
}

double seconds_between(Uint64 from, Uint64 to) {
    return static_cast<double>(to - from) / static_cast<double>(SDL_GetPerformanceFrequency());
}

// The steady clock, as the audio output reads it: frame moments and presentation times share it.
double steady_seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// An SDL event's time stamp (milliseconds on SDL's monotonic tick count) on the steady clock.
double event_seconds(Uint32 timestamp) {
    const Uint32 ago_ms = SDL_GetTicks() - timestamp;  // wraps as the tick count does
    return steady_seconds() - static_cast<double>(ago_ms) * 1e-3;
}

FramePacer::Clock steady_pacer_clock() {
    return {steady_seconds, [](double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); }};
}

// Frames whose busy and swap times make the estimates.
constexpr std::size_t k_timing_samples = 32;
// Frames watched after vsync is switched on, to see whether the swap really waits for the display.
constexpr std::size_t k_vsync_probe_frames = 24;
// While sounds held by a pause come back (decoder refill, the next callback), frames wait at most this long.
constexpr double k_resume_wait_seconds = 0.25;

// The q-quantile of the samples (copied: the ring keeps its order).
double quantile(std::vector<double> samples, double q) {
    if (samples.empty()) return 0.0;
    auto at = samples.begin() + static_cast<std::ptrdiff_t>(q * static_cast<double>(samples.size() - 1));
    std::nth_element(samples.begin(), at, samples.end());
    return *at;
}

}  // namespace

// What real input needs across frames: releases held back a frame, and the fingers SDL knows.
struct DesktopBackend::SdlInput {
    // A press and release inside one frame would never show the press: the release waits a frame.
    std::vector<SDL_Event> deferred;
    std::map<long long, int> finger_slots;  // SDL finger id -> our finger id (1..; 0 is the mouse)
};

DesktopBackend::DesktopBackend() : m_sdl_input(std::make_unique<SdlInput>()), m_pacer(steady_pacer_clock()) {
    m_world.make_current();
}

DesktopBackend::~DesktopBackend() {
    m_world.destroy_all_objects();
    if (m_hook) m_world.remove_frame_start_hook(m_hook);
    if (m_loader && &asset_loader() == m_loader.get()) set_asset_loader(nullptr);
    m_log_overlay.reset();
    m_renderer.reset();  // GL objects go while the context is still current
    if (m_gl) SDL_GL_DeleteContext(m_gl);
    if (m_window) SDL_DestroyWindow(m_window);
    if (m_window || m_gl) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    if (m_signals_installed) {
        sigaction(SIGINT, &g_saved_signals.interrupt, nullptr);
        sigaction(SIGTERM, &g_saved_signals.terminate, nullptr);
    }
}

void DesktopBackend::adopt_audio_output(std::unique_ptr<AudioOutput> output) {
    m_world.set_audio_output(output.get());
    m_audio = std::move(output);
}

AssetLoader& DesktopBackend::loader() {
    if (!m_loader) m_loader = std::make_unique<AssetLoader>();
    return *m_loader;
}

std::string DesktopBackend::missing_display() {
    if (env_set("SDL_VIDEODRIVER") || env_set("DISPLAY") || env_set("WAYLAND_DISPLAY")) return {};
    return "no display (DISPLAY and WAYLAND_DISPLAY are unset)";
}

bool DesktopBackend::open(const DesktopConfig& config) {
    m_config = config;
    m_open_counter = SDL_GetPerformanceCounter();
    m_world.make_current();
    m_world.screen.width = config.screen_width;
    m_world.screen.height = config.screen_height;

    // Decoding the icon needs no window: it is done while SDL and the GL driver start, and set after the first swap.
    if (!config.icon_file.empty())
        m_icon = std::async(std::launch::async, [file = config.icon_file] {
            std::ifstream in(file, std::ios::binary);
            const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            Icon icon;
            if (!decode_picture(bytes, icon.picture, &icon.error)) icon.error = file + ": " + icon.error;
            return icon;
        });
    if (config.install_asset_loader) set_asset_loader(&loader());
    m_hook = m_world.add_frame_start_hook([this] {
        if (m_loader && m_config.install_asset_loader) m_loader->poll();
    });

    // Our own handlers: SDL's would only queue a quit event, and tests raise the signals directly.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Touches arrive as finger events; SDL's mouse copies of them would press twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (!m_signals_installed) {
        struct sigaction action {};
        action.sa_handler = on_quit_signal;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &g_saved_signals.interrupt);
        sigaction(SIGTERM, &action, &g_saved_signals.terminate);
        m_signals_installed = true;
    }
    g_signalled.store(false);

    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        log::error(std::string("Desktop: no video driver: ") + SDL_GetError());
        return false;
    }
    // Without a display SDL falls back to a driver whose window nobody sees; a game must not run in it unasked.
    const std::string_view driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if ((driver == "offscreen" || driver == "dummy") && !env_set("SDL_VIDEODRIVER")) {
        log::error(std::string("Desktop: no display: SDL offers only its invisible \"") + std::string(driver) +
                   "\" driver (SDL_VIDEODRIVER=offscreen asks for it)");
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    // A framebuffer with alpha has the X server's own 32-bit pixels, so a software swap is a plain copy instead
    // of a conversion (under Xvfb at 1080 x 1920 that halved the frame time). Every pass keeps alpha at 1,
    // so a compositor never sees the window as see-through.
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (config.resizable) flags |= SDL_WINDOW_RESIZABLE;
    m_window = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                config.window_width, config.window_height, flags);
    if (!m_window) {
        log::error(std::string("Desktop: cannot open a window: ") + SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    m_gl = SDL_GL_CreateContext(m_window);
    if (!m_gl) {
        log::error(std::string("Desktop: no OpenGL 3.3 core context: ") + SDL_GetError());
        SDL_DestroyWindow(m_window);
        m_window = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    SDL_GL_MakeCurrent(m_window, m_gl);
    m_vsync = config.pace_frames && config.vsync && SDL_GL_SetSwapInterval(1) == 0;
    if (!m_vsync) SDL_GL_SetSwapInterval(0);
    SDL_DisplayMode mode{};
    if (SDL_GetWindowDisplayMode(m_window, &mode) == 0 && mode.refresh_rate > 0) m_display_hz = mode.refresh_rate;
    // Without a known refresh rate the pace cannot be the display's.
    if (m_vsync && m_display_hz <= 0.0) {
        m_vsync = false;
        SDL_GL_SetSwapInterval(0);
    }
    glewExperimental = GL_TRUE;
    GLenum glew = glewInit();
    // Without GLX (the EGL offscreen driver) GLEW reports "no GLX display" after loading every function.
    if (glew != GLEW_OK && glew != GLEW_ERROR_NO_GLX_DISPLAY) {
        log::error(std::string("Desktop: GLEW failed: ") + reinterpret_cast<const char*>(glewGetErrorString(glew)));
        return false;
    }
    while (glGetError() != GL_NO_ERROR) {
    }
    int samples = config.samples;
    bool samples_on_software = config.samples_on_software;
    if (const char* asked = std::getenv("TUMBLEROO_SAMPLES"); asked && *asked) {
        const std::string_view text = asked;
        int n = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
        if (ec == std::errc() && end == text.data() + text.size() && n >= 0) {
            samples = n;
            samples_on_software = true;
        } else {
            log::warning(std::string("Desktop: TUMBLEROO_SAMPLES=") + asked + " is no number of samples: ignored");
        }
    }
    m_renderer = std::make_unique<Renderer>();
    std::string error;
    if (!m_renderer->create(&error, samples, samples_on_software)) {
        log::error("Desktop: renderer: " + error);
        m_renderer.reset();
        return false;
    }
    m_log_overlay = std::make_unique<LogWindowOverlay>();
    if (!m_log_overlay->create(m_window, m_gl)) m_log_overlay.reset();
    log::info(std::string("Desktop: ") + SDL_GetCurrentVideoDriver() + ", " +
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)) + ", OpenGL " +
              reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    update_viewport();
    m_presentation.open();
    log::info(m_vsync ? "Desktop: vsync at " + std::to_string(static_cast<int>(m_display_hz)) + " Hz"
                      : std::string("Desktop: vsync off, paced to the target frame rate"));
    return true;
}

void DesktopBackend::update_viewport() {
    if (!m_window) return;
    SDL_GL_GetDrawableSize(m_window, &m_drawable_width, &m_drawable_height);
    SDL_GetWindowSize(m_window, &m_window_w, &m_window_h);
    m_viewport = letterbox(m_drawable_width, m_drawable_height, m_config.screen_width, m_config.screen_height);
}

glm::vec2 DesktopBackend::to_screen(float window_x, float window_y) const {
    // Mouse positions come in window units; on a high-density display the drawable has more pixels.
    float sx = m_window_w > 0 ? static_cast<float>(m_drawable_width) / static_cast<float>(m_window_w) : 1.0f;
    float sy = m_window_h > 0 ? static_cast<float>(m_drawable_height) / static_cast<float>(m_window_h) : 1.0f;
    return window_to_screen({window_x * sx, window_y * sy}, m_viewport, m_drawable_height, m_config.screen_width,
                            m_config.screen_height);
}

int DesktopBackend::finger_slot(long long sdl_finger, bool create) {
    auto& slots = m_sdl_input->finger_slots;
    auto it = slots.find(sdl_finger);
    if (it != slots.end()) return it->second;
    if (!create) return -1;
    int id = 1;
    for (bool taken = true; taken; ++id) {
        taken = false;
        for (auto& [k, v] : slots) taken |= v == id;
        if (!taken) break;
    }
    slots.emplace(sdl_finger, id);
    return id;
}

void DesktopBackend::release_finger_slot(long long sdl_finger) { m_sdl_input->finger_slots.erase(sdl_finger); }

void DesktopBackend::set_paused(bool paused) {
    if (paused == m_paused) return;
    m_paused = paused;
    m_world.app_paused(paused);
    // What the game shows for the pause (its panel) is drawn once, so the window is not left on the last frame.
    if (paused && m_window && m_renderer &&
        !(SDL_GetWindowFlags(m_window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN))) {
        draw();
        SDL_GL_SwapWindow(m_window);
    }
    // The frames after the pause start a new schedule and a new frame time; none spans the pause.
    m_pacer.restart();
    m_last_moment = -1.0;
    m_resume_deadline = paused ? 0.0 : steady_seconds() + k_resume_wait_seconds;
}

void DesktopBackend::quit() {
    if (m_quitting) return;
    m_quitting = true;
    m_world.app_quits();
}

void DesktopBackend::handle_event(const SDL_Event& e) {
    Input& in = m_world.input;
    auto began_this_frame = [&](int finger) {
        for (auto& t : in.touches())
            if (t.finger_id == finger) return t.phase == TouchPhase::Began;
        return false;
    };
    if (m_log_overlay && m_log_overlay->handle_event(e)) return;
    switch (e.type) {
        case SDL_QUIT: quit(); break;
        case SDL_DROPFILE:
            if (e.drop.file) {
                const std::string path = e.drop.file;
                SDL_free(e.drop.file);  // SDL hands the path over to us
                if (on_file_dropped) on_file_dropped(path);
            }
            break;
        case SDL_WINDOWEVENT:
            // Another window of the process (a tool, a test's) says nothing about the game's focus.
            if (m_window && e.window.windowID != SDL_GetWindowID(m_window)) break;
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST:
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    if (m_config.pause_on_focus_loss) set_paused(true);
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                case SDL_WINDOWEVENT_RESTORED: set_paused(false); break;
                case SDL_WINDOWEVENT_CLOSE: quit(); break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED: update_viewport(); break;
                default: break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN: {
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            glm::vec2 p = to_screen(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            int button = mouse_button_index(e.button.button);
            in.apply(button >= 0 ? InputEvent::down(0, p, button) : InputEvent::move(0, p));
            if (button == 0) m_press_time = event_seconds(e.button.timestamp);
            break;
        }
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            int button = mouse_button_index(e.button.button);
            if (button == 0 && began_this_frame(0)) {
                m_sdl_input->deferred.push_back(e);
                break;
            }
            glm::vec2 p = to_screen(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            in.apply(button >= 0 ? InputEvent::up(0, p, button) : InputEvent::move(0, p));
            break;
        }
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            glm::vec2 p = to_screen(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            in.apply(InputEvent::move(0, p));
            break;
        }
        case SDL_MOUSEWHEEL: in.apply(InputEvent::scroll(e.wheel.preciseY)); break;
        case SDL_FINGERDOWN: {
            int id = finger_slot(static_cast<long long>(e.tfinger.fingerId), true);
            in.apply(InputEvent::down(id, to_screen(e.tfinger.x * static_cast<float>(m_window_w),
                                                    e.tfinger.y * static_cast<float>(m_window_h))));
            m_press_time = event_seconds(e.tfinger.timestamp);
            break;
        }
        case SDL_FINGERMOTION: {
            int id = finger_slot(static_cast<long long>(e.tfinger.fingerId), false);
            if (id < 0) break;
            in.apply(InputEvent::move(id, to_screen(e.tfinger.x * static_cast<float>(m_window_w),
                                                    e.tfinger.y * static_cast<float>(m_window_h))));
            break;
        }
        case SDL_FINGERUP: {
            int id = finger_slot(static_cast<long long>(e.tfinger.fingerId), false);
            if (id < 0) break;
            if (began_this_frame(id)) {
                m_sdl_input->deferred.push_back(e);
                break;
            }
            in.apply(InputEvent::up(id, to_screen(e.tfinger.x * static_cast<float>(m_window_w),
                                                  e.tfinger.y * static_cast<float>(m_window_h))));
            release_finger_slot(static_cast<long long>(e.tfinger.fingerId));
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (e.key.repeat) break;
            bool known = false;
            Key key = map_key(e.key.keysym.sym, known);
            if (known) in.apply(InputEvent::key_event(key, e.type == SDL_KEYDOWN));
            break;
        }
        default: break;
    }
}

void DesktopBackend::poll_events() {
    std::vector<SDL_Event> deferred;
    deferred.swap(m_sdl_input->deferred);
    for (auto& e : deferred) handle_event(e);
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle_event(e);
}

bool DesktopBackend::frame() {
    if (m_quitting) return false;
    m_world.make_current();
    m_world.input.begin_frame();
    m_press_time = -1.0;
    // While paused the queued input waits for the first frame after the pause.
    // A queued press counts as made when it is delivered (a scripted age is not placed: the window's frames
    // have no fixed moments to place it before).
    if (!m_paused && input_queue().drain(m_world.input).pressed) m_press_time = steady_seconds();
    if (m_window) poll_events();
    if (g_signalled.exchange(false)) quit();
    if (m_quitting) return false;

    auto* mixing = dynamic_cast<MixingAudioOutput*>(m_audio.get());
    const bool sound_coming_back = mixing && mixing->resuming() && steady_seconds() < m_resume_deadline;
    if (m_paused || sound_coming_back) {
        // A paused app runs no frame. After it, the frames wait until the held song is heard again, so
        // game time and the song clock go on together.
        std::this_thread::sleep_for(std::chrono::milliseconds(m_paused ? 10 : 1));
        return true;
    }

    const int rate = m_config.frame_rate > 0 ? m_config.frame_rate : m_world.time.target_frame_rate;
    m_pacer.set_rule(m_config.pace_frames ? rate : 0, m_vsync, m_display_hz);
    m_work_start = steady_seconds();
    const double interval = m_pacer.interval();
    const double moment = frame_moment(m_work_start);
    if (m_press_time >= 0.0) m_world.input.set_press_age(std::max(0.0, moment - m_press_time));
    float dt = m_config.fixed_step_seconds;
    if (dt <= 0.0f) {
        // Game time moves as the moments the frames show, so motion on screen is even.
        const double fallback = interval > 0.0 ? interval : 1.0 / (rate > 0 ? rate : 60);
        dt = static_cast<float>(m_last_moment < 0.0 ? fallback : moment - m_last_moment);
        // At the sound card's pace: a hop timed against the song then lasts as long as that stretch of song
        // takes to be heard, also on a card (or a driver) whose clock runs apart from the steady one.
        if (mixing) dt *= static_cast<float>(mixing->device_pace());
        dt = std::clamp(dt, 0.0f, m_config.max_step_seconds);
    }
    m_last_moment = moment;
    m_timing.shown_moment = moment;
    if (mixing) mixing->set_frame_lead(moment - m_work_start);

    m_world.step(dt);
    if (m_world.quit_requested() || quit_requested()) {
        quit();
        return false;
    }
    present();
    return true;
}

double DesktopBackend::frame_moment(double now) {
    // The frame reaches the screen when the pacer lets it (or the display takes it), plus the swap; the
    // player sees it their visual offset later. Its world is taken at that moment (see frame_pacing.h).
    const double swap = m_vsync ? 0.0 : m_swap_estimate;
    const double presented = m_pacer.expected_presentation(m_busy_estimate) + swap;
    return std::max(presented, now) + m_world.time.visual_offset;
}

void DesktopBackend::present() {
    if (m_window && m_renderer) {
        draw();
        if (m_log_overlay) m_log_overlay->draw();
        // Everything drawn before the wait: the swap then only shows it, and takes a steady time.
        glFinish();
    }
    const double ready = steady_seconds();
    m_pacer.wait();
    const double swap_start = steady_seconds();
    if (m_window && m_renderer) {
        SDL_GL_SwapWindow(m_window);
        if (m_first_frame_seconds < 0.0) {
            m_first_frame_seconds = seconds_between(m_open_counter, SDL_GetPerformanceCounter());
            m_first_swap_ms = ms_since_process_start();
            // The window manager shows the icon a moment after the first frame, which does not wait for it.
            if (m_icon.valid()) {
                const Icon icon = m_icon.get();
                if (icon.error.empty()) set_window_icon(m_window, icon.picture);
                else log::warning("Desktop: no window icon: " + icon.error);
            }
        }
    }
    const double returned = steady_seconds();
    const double presented = m_window && m_renderer ? m_presentation.presented(swap_start, returned) : returned;
    m_pacer.presented(presented);

    if (m_busy_samples.size() < k_timing_samples) {
        m_busy_samples.push_back(ready - m_work_start);
        m_swap_samples.push_back(presented - swap_start);
    } else {
        m_busy_samples[m_sample_index] = ready - m_work_start;
        m_swap_samples[m_sample_index] = presented - swap_start;
        m_sample_index = (m_sample_index + 1) % k_timing_samples;
    }
    // A little pessimistic about the work (a frame predicted too early would show a later world than its
    // moment); the swap of a finished frame is steady.
    m_busy_estimate = quantile(m_busy_samples, 0.5);
    m_swap_estimate = quantile(m_swap_samples, 0.5);

    m_timing.presented = presented;
    m_timing.swap_returned = returned;
    m_timing.busy = ready - m_work_start;
    m_world.time.shown_lag = presented + m_world.time.visual_offset - m_timing.shown_moment;
    if (m_vsync) check_vsync(presented);
    if (on_presented) on_presented(m_timing);
}

void DesktopBackend::check_vsync(double presented) {
    if (m_vsync_probe.size() > k_vsync_probe_frames) return;
    m_vsync_probe.push_back(presented);
    if (m_vsync_probe.size() <= k_vsync_probe_frames) return;
    std::vector<double> intervals;
    for (std::size_t i = 1; i < m_vsync_probe.size(); ++i) intervals.push_back(m_vsync_probe[i] - m_vsync_probe[i - 1]);
    // A swap that returns at once (a virtual display, a driver that ignores the interval) paces nothing.
    if (quantile(intervals, 0.5) < 0.6 / m_display_hz) {
        m_vsync = false;
        SDL_GL_SetSwapInterval(0);
        log::info("Desktop: the swap does not wait for the display: paced to the target frame rate");
    }
}

bool DesktopBackend::run_frames(int count) {
    for (int i = 0; i < count; ++i)
        if (!frame()) return false;
    return true;
}

void DesktopBackend::draw() {
    update_viewport();
    m_renderer->draw(m_world, m_viewport, m_drawable_width, m_drawable_height);
}

void DesktopBackend::redraw() {
    if (m_window && m_renderer) draw();
}

std::uint32_t DesktopBackend::window_id() const { return m_window ? SDL_GetWindowID(m_window) : 0; }

const RenderStats& DesktopBackend::render_stats() const {
    static const RenderStats none;
    return m_renderer ? m_renderer->stats() : none;
}

const std::vector<DrawnText>& DesktopBackend::drawn_texts() const {
    static const std::vector<DrawnText> none;
    return m_renderer ? m_renderer->drawn_texts() : none;
}

int DesktopBackend::samples() const { return m_renderer ? m_renderer->samples() : 0; }

const std::string& DesktopBackend::software_rasterizer() const {
    static const std::string none;
    return m_renderer ? m_renderer->software_rasterizer() : none;
}

Picture DesktopBackend::read_canvas() {
    if (!m_window || !m_renderer) return {};
    glReadBuffer(GL_BACK);
    return read_pixels(m_viewport);
}

bool DesktopBackend::save_screenshot(const std::string& path) {
    if (!m_window || !m_renderer) {
        log::error("Screenshot: no window to take " + path + " from");
        return false;
    }
    draw();
    glFinish();
    // The whole window, bars beside the canvas included: what the player sees.
    glReadBuffer(GL_BACK);
    return write_png(path, read_pixels({0, 0, m_drawable_width, m_drawable_height}));
}

void DesktopBackend::tap(glm::vec2 p, int finger) {
    input_queue().push(InputEvent::down(finger, p));
    input_queue().push(InputEvent::up(finger, p), 1);
}

}  // namespace engine
