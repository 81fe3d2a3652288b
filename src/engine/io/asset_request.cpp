// What every asset loader shares: the requests, the songs' folder and the loader slot.
#include <algorithm>
#include <exception>
#include <mutex>

#include <fmt/format.h>

#include "engine/io/asset_loader.h"
#include "engine/core/log.h"
#include "engine/platform/paths.h"

namespace engine {
namespace {

// Finishes loads on the main loop and keeps the songs folder and the loader slot for the whole
// process. on_done() stores a callback until deliver() marks its request done and runs it. The
// folder override is only touched under its mutex.
std::mutex g_paths_mutex;
std::string g_streaming_assets_override;

}  // namespace

LoadRequest::LoadRequest(std::string url, AssetKind kind, std::uint64_t sequence)
    : m_url(std::move(url)), m_kind(kind), m_sequence(sequence) {}

void LoadRequest::on_done(std::function<void(const LoadRequest&)> callback) {
    if (is_done()) {
        // Runs in the caller's own stack, so an exception reaches the caller instead of the log as
        // in deliver().
        if (callback) callback(*this);
        return;
    }
    m_on_done = std::move(callback);
}

void AssetLoader::deliver(std::vector<std::shared_ptr<LoadRequest>> delivered) {
    std::sort(delivered.begin(), delivered.end(),
              [](const auto& a, const auto& b) { return a->m_sequence < b->m_sequence; });
    // The whole batch is marked before the first callback, which may therefore read the other
    // requests' results.
    for (auto& request : delivered) request->m_done.store(true, std::memory_order_release);
    for (auto& request : delivered) {
        auto callback = std::move(request->m_on_done);
        // A moved-from std::function has an unspecified value, so it is emptied explicitly.
        request->m_on_done = nullptr;
        if (!callback) continue;
        try {
            callback(*request);
        } catch (const std::exception& e) {
            log::error(fmt::format("load of {}: callback failed: {}", request->m_url, e.what()));
        }
    }
}

std::string streaming_assets_path() {
    std::lock_guard lock(g_paths_mutex);
    if (!g_streaming_assets_override.empty()) return g_streaming_assets_override;
    return assets_root() + "/songs";
}

// "/data/songs//" is stored as "/data/songs", while a lone "/" stays.
void set_streaming_assets_path(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    std::lock_guard lock(g_paths_mutex);
    g_streaming_assets_override = std::move(path);
}

namespace {
AssetLoader& default_loader() {
    // Built on the first call, so its workers don't start before then.
    static AssetLoader fallback;
    return fallback;
}
}  // namespace

ServiceSlot<AssetLoader>& asset_loader_slot() {
    static ServiceSlot<AssetLoader> slot(default_loader);
    return slot;
}


}  // namespace engine
