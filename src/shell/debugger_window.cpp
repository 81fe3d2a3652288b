// The on-screen log window for development.
#include "shell/debugger_window.h"

#include "engine/core/world.h"
#include "engine/io/log.h"
#include "engine/platform/log_window.h"
#include "sdk/sdk_settings.h"

namespace {
constexpr int k_window_id = 100;
}

// A copy is a window of its own: it collects from its own creation.
DebuggerWindow::DebuggerWindow(const DebuggerWindow& other)
    : ComponentOf<DebuggerWindow>(other),
      OpenKey(other.OpenKey),
      AutoShow(other.AutoShow),
      ShowWindow(other.ShowWindow),
      TextStyle(other.TextStyle),
      Position(other.Position),
      CloseButton(other.CloseButton),
      ScrollView(other.ScrollView),
      RectView(other.RectView) {}

void DebuggerWindow::on_create() {
    // The log of the whole app run, not of one scene.
    world().keep_across_loads(object());
    const float w = static_cast<float>(world().screen.width);
    const float h = static_cast<float>(world().screen.height);
    Position = {w * 0.05f, h * 0.05f, w * 0.9f, h * 0.5f};
    CloseButton = {Position.z - 40.0f, 0.0f, 40.0f, 24.0f};
    ScrollView = {0.0f, 24.0f, Position.z, Position.w - 24.0f};
    RectView = {0.0f, 0.0f, Position.z - 20.0f, Position.w};
    m_model = std::make_shared<engine::LogWindowModel>();
    m_model->window_id = k_window_id;
    m_model->title = "Log";
    engine::add_log_window(m_model);
    std::weak_ptr<Pending> pending = m_pending;
    m_subscription = engine::log::subscribe([pending](engine::LogLevel, const std::string& line) {
        auto p = pending.lock();
        if (!p) return;
        std::lock_guard lock(p->mutex);
        p->lines += line;
        p->lines += '\n';
        p->any.store(true, std::memory_order_release);
    });
}

void DebuggerWindow::on_update() {
    take_pending();
    if (world().input.key_down(OpenKey)) ShowWindow = true;
    if (m_model && m_model->close_pressed) {
        m_model->close_pressed = false;
        close();
    }
    sync_model();
}

void DebuggerWindow::take_pending() {
    if (!m_pending->any.load(std::memory_order_acquire)) return;  // most frames: no line written
    std::string lines;
    {
        std::lock_guard lock(m_pending->mutex);
        lines.swap(m_pending->lines);
        m_pending->any.store(false, std::memory_order_relaxed);
    }
    const std::string& key = SDK::settings().ids.analytics_key;
    for (std::size_t at = key.empty() ? std::string::npos : lines.find(key); at != std::string::npos;
         at = lines.find(key, at))
        lines.replace(at, key.size(), "<hidden>");
    Log += lines;
    if (AutoShow) ShowWindow = true;
}

void DebuggerWindow::sync_model() {
    if (!m_model) return;
    m_model->open = ShowWindow;
    // The log only grows or empties: copy it when it did, not every frame.
    if (m_model->text.size() != Log.size()) m_model->text = Log;
    m_model->position = {Position.x, Position.y};
    m_model->size = {Position.z, Position.w};
}

void DebuggerWindow::close() {
    ShowWindow = false;
    Log.clear();
    sync_model();
}

DebuggerWindow::~DebuggerWindow() { on_destroy(); }

void DebuggerWindow::on_destroy() {
    if (m_subscription) engine::log::unsubscribe(m_subscription);
    m_subscription = 0;
    if (m_model) engine::remove_log_window(m_model.get());
    m_model.reset();
}
