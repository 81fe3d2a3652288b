// The data folder (XDG rules by default, overridden by the app's command line) and the assets folder (found
// from where the binary is).
#include "engine/platform/paths.h"

#include <cstdlib>
#include <mutex>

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

std::filesystem::path find_assets_dir(const std::filesystem::path& binary_dir) {
    if (binary_dir.empty()) return {};
    for (const std::filesystem::path& candidate :
         {binary_dir / "assets", binary_dir.parent_path() / "assets",
          binary_dir.parent_path() / "share" / "tumbleroo" / "assets"}) {
        std::error_code ec;
        if (std::filesystem::is_directory(candidate / "catalogue", ec)) return candidate.lexically_normal();
    }
    return {};
}

std::filesystem::path binary_dir() {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path{} : self.parent_path();
}

std::string assets_root() {
    {
        std::lock_guard lock(g_mutex);
        if (!g_assets_override.empty()) return g_assets_override;
    }
    // Where the binary is does not change while it runs: found once.
    static const std::string found = [] {
        if (const char* env = std::getenv("TUMBLEROO_ASSETS"); env != nullptr && *env != '\0') return std::string(env);
        std::filesystem::path beside = find_assets_dir(binary_dir());
        return beside.empty() ? std::string("assets") : beside.string();
    }();
    return found;
}

void set_assets_root(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    std::lock_guard lock(g_mutex);
    g_assets_override = std::move(path);
}

}  // namespace engine
