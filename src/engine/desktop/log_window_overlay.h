// The log windows drawn over the game with Dear ImGui (its SDL2 and OpenGL 3 backends).
#pragma once

struct SDL_Window;
union SDL_Event;

namespace engine {

// Draws engine::log_windows() that are open, each as a draggable window with a close button "X" and a scroll
// view of its text. Idle while none is open: no ImGui frame is made then.
class LogWindowOverlay {
public:
    LogWindowOverlay() = default;
    ~LogWindowOverlay();
    LogWindowOverlay(const LogWindowOverlay&) = delete;
    LogWindowOverlay& operator=(const LogWindowOverlay&) = delete;

    // With the window's GL context current. False (with a log line) when ImGui cannot start.
    bool create(SDL_Window* window, void* gl_context);
    // Feeds the event to ImGui; true when a shown log window takes it (the pointer is over it), so the game
    // does not see it too.
    bool handle_event(const SDL_Event& event);
    // Draws over whatever the frame drew, before the swap.
    void draw();

private:
    bool any_open() const;
    bool m_created = false;
};

}  // namespace engine
