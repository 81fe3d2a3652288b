// The on-screen log window for development: collects every log line, opens on its key (or by itself).
#pragma once

#include <glm/glm.hpp>

#include <memory>
#include <atomic>
#include <mutex>
#include <string>

#include "engine/core/component.h"
#include "engine/core/input.h"

namespace engine {
struct LogWindowModel;
}

// Its object outlives scene loads. Lines may be written on any thread; they are collected there and appended to `Log` on the main loop, each
// followed by a line break. The desktop draws the window (id 100) over the game with a close button "X" that
// hides it and empties `Log`; headless it only collects. The services' analytics key never shows: it is never
// logged, and the window blanks it should any line carry it.
class DebuggerWindow : public engine::ComponentOf<DebuggerWindow> {
public:
    engine::Key OpenKey = engine::Key::Menu;
    bool AutoShow = true;
    bool ShowWindow = false;
    std::string TextStyle = "monospace";
    std::string Log;
    std::string Trace;
    glm::vec4 Position{0.0f};  // x, y, width, height in screen pixels, from the top-left
    glm::vec4 CloseButton{0.0f};
    glm::vec4 ScrollView{0.0f};
    glm::vec4 RectView{0.0f};
    glm::vec2 ScrollPos{0.0f};

    DebuggerWindow() = default;
    DebuggerWindow(const DebuggerWindow& other);
    // A world that goes away after "app quits" destroys its objects without on_destroy: the window leaves the
    // list here too.
    ~DebuggerWindow() override;

    void on_create() override;
    void on_update() override;
    void on_destroy() override;

    // What the close button does.
    void close();

private:
    struct Pending {
        std::mutex mutex;
        std::string lines;
        std::atomic<bool> any{false};  // lines is not empty; set under mutex, read without it first
    };
    void take_pending();
    void sync_model();

    std::shared_ptr<Pending> m_pending = std::make_shared<Pending>();
    std::shared_ptr<engine::LogWindowModel> m_model;
    int m_subscription = 0;
};
