// On-screen log windows.
#include "engine/platform/log_window.h"

#include <algorithm>

namespace engine {
namespace {
// Built on first use, so a window registered during another file's static initialisation still
// finds a live list.
std::vector<std::shared_ptr<LogWindowModel>>& registry() {
    static std::vector<std::shared_ptr<LogWindowModel>> windows;
    return windows;
}
}  // namespace

void add_log_window(std::shared_ptr<LogWindowModel> window) { registry().push_back(std::move(window)); }

void remove_log_window(const LogWindowModel* window) {
    // Matches by address and drops every entry for that window, duplicates included; the others
    // keep their order.
    std::erase_if(registry(), [window](const auto& w) { return w.get() == window; });
}

const std::vector<std::shared_ptr<LogWindowModel>>& log_windows() { return registry(); }

}  // namespace engine
