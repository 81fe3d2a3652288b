// Texts of the page: drawn by the browser's canvas 2D (the page carries no font files) into textures, with the
// same cache and lifetimes as the desktop's.
#include "engine/desktop/text_cache.h"

#include <cstdlib>

#include "engine/web/page_js.h"

namespace engine::gl {
namespace {

constexpr std::uint64_t k_keep_frames = 120;
constexpr std::size_t k_soft_limit = 96;

}  // namespace

TextCache::TextCache() = default;
TextCache::~TextCache() = default;

bool TextCache::open() {
    m_ttf_ready = true;
    return true;
}

const Texture* TextCache::get(const TextKey& key) {
    if (key.text.empty() || key.pixel_size <= 0 || !m_ttf_ready) return nullptr;
    auto it = m_entries.find(key);
    if (it != m_entries.end()) {
        it->second.last_used = m_frame;
        return &it->second.texture;
    }
    int size[2] = {0, 0};
    const int align = key.align == TextAlign::Left ? 0 : key.align == TextAlign::Right ? 2 : 1;
    std::uint8_t* pixels =
        tr_text_render(key.text.c_str(), key.pixel_size, key.bold ? 1 : 0, key.wrap_width, align, m_line_ratio, size);
    if (!pixels) return nullptr;
    Entry entry;
    entry.texture.upload(size[0], size[1], pixels, false);
    std::free(pixels);
    entry.last_used = m_frame;
    auto [pos, inserted] = m_entries.emplace(key, std::move(entry));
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
