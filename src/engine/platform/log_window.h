// On-screen log windows: the game fills them, the desktop backend draws them with its immediate-mode UI.
#pragma once

#include <glm/glm.hpp>

#include <memory>
#include <string>
#include <vector>

namespace engine {

// What one window shows, in screen pixels of the window (origin top-left). Main loop only.
struct LogWindowModel {
    int window_id = 100;
    std::string title = "Log";
    bool open = false;
    std::string text;
    glm::vec2 position{10.0f, 10.0f};
    glm::vec2 size{400.0f, 300.0f};
    // Set by the backend when the player presses the window's close button "X"; the owner clears it.
    bool close_pressed = false;
};

// The windows a backend draws, in registration order. Owners register at creation and remove themselves
// before they go; a backend without an immediate-mode UI (headless) draws none.
void add_log_window(std::shared_ptr<LogWindowModel> window);
void remove_log_window(const LogWindowModel* window);
const std::vector<std::shared_ptr<LogWindowModel>>& log_windows();

}  // namespace engine
