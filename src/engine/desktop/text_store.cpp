// The texture cache of texts, whoever rasterises them (SDL2_ttf on the desktop, the browser's canvas in the page).
#include "engine/desktop/text_cache.h"

namespace engine::gl {
namespace {

// Unused textures live this many frames; a score counting up makes one per value.
constexpr std::uint64_t k_keep_frames = 120;
constexpr std::size_t k_soft_limit = 96;

}  // namespace

const Texture* TextCache::find(const TextKey& key) {
    auto it = m_entries.find(key);
    if (it == m_entries.end()) return nullptr;
    it->second.last_used = m_frame;
    return &it->second.texture;
}

const Texture* TextCache::keep(const TextKey& key, int width, int height, const std::uint8_t* rgba) {
    Entry entry;
    entry.texture.upload(width, height, rgba, false);
    entry.last_used = m_frame;
    auto [pos, inserted] = m_entries.insert_or_assign(key, std::move(entry));
    (void)inserted;
    return &pos->second.texture;
}

void TextCache::end_frame() {
    ++m_frame;
    if (m_entries.size() <= k_soft_limit) return;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (m_frame - it->second.last_used > k_keep_frames) it = m_entries.erase(it);
        else ++it;
    }
}

}  // namespace engine::gl
