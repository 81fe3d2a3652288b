// Texts of the page: drawn by the browser's canvas 2D (the page carries no font files) into the shared cache.
#include "engine/desktop/text_cache.h"

#include <cstdlib>

#include "engine/web/page_js.h"

namespace engine::gl {

TextCache::TextCache() = default;
TextCache::~TextCache() = default;

bool TextCache::open() {
    m_ttf_ready = true;
    return true;
}

bool TextCache::available() { return m_ttf_ready; }

void TextCache::settle() {}

const Texture* TextCache::get(const TextKey& key) {
    if (key.text.empty() || key.pixel_size <= 0 || !m_ttf_ready) return nullptr;
    if (const Texture* cached = find(key)) return cached;
    int size[2] = {0, 0};
    const int align = key.align == TextAlign::Left ? 0 : key.align == TextAlign::Right ? 2 : 1;
    std::uint8_t* pixels =
        tr_text_render(key.text.c_str(), key.pixel_size, key.bold ? 1 : 0, key.wrap_width, align, m_line_ratio, size);
    if (!pixels) return nullptr;
    const Texture* made = keep(key, size[0], size[1], pixels);
    std::free(pixels);
    return made;
}

}  // namespace engine::gl
