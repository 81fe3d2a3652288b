// The data folder: XDG rules by default, overridden by the app's command line.
#include "engine/platform/paths.h"

#include <cstdlib>
#include <mutex>

#ifndef TUMBLEROO_ASSETS_DIR
#define TUMBLEROO_ASSETS_DIR "assets"
#endif

namespace engine {
namespace {

std::mutex g_mutex;
std::filesystem::path g_override;
std::string g_assets_override;

// Empty and relative values are ignored, as the XDG rules ask.
std::filesystem::path absolute_env(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return {};
    std::filesystem::path p(value);
    return p.is_absolute() ? p : std::filesystem::path{};
}

}  // namespace

std::filesystem::path default_data_dir() {
    if (auto xdg = absolute_env("XDG_DATA_HOME"); !xdg.empty()) return xdg / "tumbleroo";
    if (auto home = absolute_env("HOME"); !home.empty()) return home / ".local" / "share" / "tumbleroo";
    return std::filesystem::path("tumbleroo-data");
}

std::filesystem::path data_dir() {
    {
        std::lock_guard lock(g_mutex);
        if (!g_override.empty()) return g_override;
    }
    return default_data_dir();
}

void set_data_dir(std::filesystem::path dir) {
    std::lock_guard lock(g_mutex);
    g_override = std::move(dir);
}

std::string assets_root() {
    std::lock_guard lock(g_mutex);
    return g_assets_override.empty() ? std::string(TUMBLEROO_ASSETS_DIR) : g_assets_override;
}

void set_assets_root(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    std::lock_guard lock(g_mutex);
    g_assets_override = std::move(path);
}

}  // namespace engine
