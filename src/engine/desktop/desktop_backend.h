// The desktop backend: an SDL2 window with an OpenGL 3.3 canvas, real-time frames, mouse, touch and keys.
#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/backend.h"
#include "engine/core/frame_pacing.h"
#include "engine/core/world.h"
#include "engine/desktop/presentation_clock.h"
#include "engine/desktop/viewport.h"
#include "engine/io/picture.h"

struct SDL_Window;
union SDL_Event;

namespace engine {

class AssetLoader;
class AudioOutput;
class LogWindowOverlay;
class Renderer;
struct DrawnText;
struct RenderStats;

struct DesktopConfig {
    std::string title = "Tumbleroo";
    // A PNG shown as the window's icon (the window manager's _NET_WM_ICON); empty or unreadable: none.
    std::string icon_file;
    // The window at start; the player may resize it, and the canvas stays 9:16 inside it.
    int window_width = 540;
    int window_height = 960;
    // The screen the game sees (input positions, layout), whatever the window's size.
    int screen_width = 540;
    int screen_height = 960;
    bool resizable = true;
    // Frames are paced (see FramePacer): with vsync the display's refresh sets the pace where the display
    // offers it (a swap that turns out not to wait counts as no vsync); otherwise the target frame rate
    // does. pace_frames false: as fast as possible (tests).
    bool pace_frames = true;
    bool vsync = true;
    // > 0: the target rate used instead of world.time.target_frame_rate (benchmarks).
    int frame_rate = 0;
    // > 0: every frame steps exactly this many seconds instead of the measured frame time (tests, recordings).
    float fixed_step_seconds = 0.0f;
    // A stall (a dragged window, a breakpoint) never becomes one huge step.
    float max_step_seconds = 0.1f;
    // Focus loss and minimising report "app paused"; an autoplay run in a window nobody focuses turns it off.
    bool pause_on_focus_loss = true;
    // Samples a pixel the canvas is drawn with, so edges blend into what lies behind them; fewer where the
    // driver offers fewer, none (one log line) where it offers fewer than 2. 0: drawn without, silently.
    int samples = 4;
    // A software rasterizer (llvmpipe, SwiftShader) pays for every sample on the CPU, and the frame rate with
    // it: there the canvas is drawn without, with one log line, unless this is true. The environment's
    // TUMBLEROO_SAMPLES=N overrides both (N samples, also on a software rasterizer; 0: none).
    bool samples_on_software = false;
    // The backend's background loader becomes the game's asset loader, polled at each frame's start.
    bool install_asset_loader = true;
};

class DesktopBackend final : public Backend {
public:
    DesktopBackend();
    // Closes the window; does not raise "app quits" (frame() does that when the player closes the window).
    ~DesktopBackend() override;

    // Opens the window and the GL context and prepares the renderer. False, with a log line, when there is
    // no usable video driver or no OpenGL 3.3; the backend can then not draw (the world still exists).
    // Once per backend.
    bool open(const DesktopConfig& config = {});
    // Empty when a display server may be there (or SDL_VIDEODRIVER names a driver); else why there is none.
    // open() also refuses SDL's invisible "offscreen" and "dummy" drivers unless SDL_VIDEODRIVER asks.
    static std::string missing_display();
    bool is_open() const { return m_window != nullptr; }

    // One frame: window and input events, one world step with the frame time, drawing, swap, pacing.
    // False once the app quits (window closed, SIGINT, SIGTERM, or the game asked to quit); "app quits" has
    // then been raised exactly once, so the record is saved.
    bool frame() override;
    // Ends the app from the app's side (an autoplay run that is done): raises "app quits" unless frame()
    // already has, and frame() returns false from now on.
    void quit() override;
    bool quitting() const override { return m_quitting; }
    // Focus lost or the window minimised (when config.pause_on_focus_loss), or back.
    void set_app_paused(bool paused) override { set_paused(paused); }
    bool app_paused() const override { return m_paused; }
    // `count` frames, stopping early when the app quits; false then.
    bool run_frames(int count);
    // Draws the current state again without stepping (after a resize, before a screenshot).
    void redraw();

    // Called on the main loop, during frame(), with the path of each file dropped onto the window.
    std::function<void(const std::string& path)> on_file_dropped;

    World& world() override { return m_world; }
    // Makes `output` the world's audio output and keeps it until after the world is gone (players' voices
    // belong to it).
    void adopt_audio_output(std::unique_ptr<AudioOutput> output);

    // Down in the next frame, up in the one after (queued, not stepped).
    void tap(glm::vec2 position, int finger = 0);

    // Draws the current state and writes the whole window (the canvas and the bars beside it, at the
    // drawable's resolution) as PNG. False with a log line when nothing can be drawn or the file cannot be written.
    bool save_screenshot(const std::string& path) override;
    // The canvas as the last draw left it in the back buffer (tests compare colours).
    Picture read_canvas();

    // Seconds from the start of open() to the end of the first frame's swap; negative before it.
    double first_frame_seconds() const { return m_first_frame_seconds; }
    // Milliseconds from the kernel's start of the process (see process_stats.h) to the return of the first
    // frame's swap: when the window first showed the game. nullopt before it, or where there is no /proc.
    std::optional<double> first_swap_ms_since_start() const { return m_first_swap_ms; }
    // The canvas inside the window, in drawable pixels.
    PixelRect viewport() const { return m_viewport; }
    // Draw calls, meshes, texts, particles and UI quads of the last picture drawn.
    const RenderStats& render_stats() const;
    // Samples a pixel the canvas is drawn with; 0 when it is drawn without multisampling.
    int samples() const;
    // The software rasterizer drawing the window (see Renderer::software_rasterizer); empty on a graphics card.
    const std::string& software_rasterizer() const;
    // Where each UI text of the last picture was drawn (screen points), as rasterised.
    const std::vector<DrawnText>& drawn_texts() const;
    // SDL's id of the game's window (0 before open()).
    std::uint32_t window_id() const;

    // When each frame reached the screen. Seconds on the steady clock (the audio output's clock).
    struct FrameTiming {
        double shown_moment = 0.0;  // the moment the frame's world (and song clock) was taken at
        double presented = 0.0;     // when it reached the screen (see the frame's moment in frame_pacing.h)
        double swap_returned = 0.0;  // when its swap returned
        double busy = 0.0;          // from the start of its work until it was ready to swap
    };
    // Called after every presented frame (benchmarks record them).
    std::function<void(const FrameTiming&)> on_presented;
    const FrameTiming& last_frame_timing() const { return m_timing; }

private:
    struct SdlInput;

    AssetLoader& loader();
    void poll_events();
    void handle_event(const SDL_Event& event);
    void update_viewport();
    void draw();
    void present();
    void check_vsync(double presented);
    double frame_moment(double now);
    glm::vec2 to_screen(float window_x, float window_y) const;
    int finger_slot(long long sdl_finger, bool create);
    void release_finger_slot(long long sdl_finger);
    void set_paused(bool paused);

    DesktopConfig m_config;
    std::unique_ptr<AudioOutput> m_audio;  // outlives the world
    // The loader still refers to the world as it closes: it goes first.
    World m_world;
    std::unique_ptr<AssetLoader> m_loader;
    std::unique_ptr<SdlInput> m_sdl_input;
    std::unique_ptr<Renderer> m_renderer;
    std::unique_ptr<LogWindowOverlay> m_log_overlay;  // the log windows, over the game
    SDL_Window* m_window = nullptr;
    void* m_gl = nullptr;  // SDL_GLContext
    PixelRect m_viewport;
    int m_drawable_width = 0, m_drawable_height = 0;
    int m_window_w = 0, m_window_h = 0;
    bool m_quitting = false;
    bool m_paused = false;
    bool m_signals_installed = false;
    unsigned long long m_open_counter = 0;
    FramePacer m_pacer;
    PresentationClock m_presentation;
    double m_press_time = -1.0;  // steady seconds of this frame's latest press; < 0: none
    bool m_vsync = false;
    double m_display_hz = 0.0;
    std::vector<double> m_vsync_probe;  // presentation times while checking that the swap waits
    std::vector<double> m_busy_samples, m_swap_samples;  // the latest frames, oldest overwritten
    std::size_t m_sample_index = 0;
    double m_busy_estimate = 0.0, m_swap_estimate = 0.0;
    double m_last_moment = -1.0;
    double m_work_start = 0.0;
    double m_resume_deadline = 0.0;
    FrameTiming m_timing;
    double m_first_frame_seconds = -1.0;
    std::optional<double> m_first_swap_ms;
    int m_hook = 0;
    // The window's icon, decoded while the window opens and set after the first swap; or why there is none.
    struct Icon {
        Picture picture;
        std::string error;
    };
    std::future<Icon> m_icon;
};

}  // namespace engine
