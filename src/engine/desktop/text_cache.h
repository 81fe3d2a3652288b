// Texts rasterised with SDL2_ttf (DejaVu Sans and Sans Bold, found through fontconfig) into textures, cached
// and reused across frames.
#pragma once

#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "engine/desktop/texture.h"
#include "engine/render/text_label_3d.h"

typedef struct _TTF_Font TTF_Font;

namespace engine::gl {

struct TextKey {
    std::string text;
    int pixel_size = 0;
    bool bold = false;
    int wrap_width = 0;  // device pixels; 0 keeps each line whole
    TextAlign align = TextAlign::Center;

    friend bool operator<(const TextKey& a, const TextKey& b) {
        return std::tie(a.pixel_size, a.bold, a.wrap_width, a.align, a.text) <
               std::tie(b.pixel_size, b.bold, b.wrap_width, b.align, b.text);
    }
};

// Glyphs are rasterised white and tinted by the shader, so one texture serves every colour of a text
// (a score that flashes or fades costs no new texture).
class TextCache {
public:
    TextCache();
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // Starts opening the fonts. Finding them (fontconfig's first match reads its cache of every font on the
    // system) goes on beside the caller's work and is waited for by the first text that needs them.
    bool open();
    // Whether texts can be drawn: false (with one log line) when neither font file can be read.
    bool available();
    // The texture for this text, made on first use; nullptr for an empty text or without fonts. Valid until
    // the next end_frame().
    const Texture* get(const TextKey& key);
    // Line height in pixels of a font opened at `pixel_size`, over pixel_size (about 1.16 for DejaVu).
    float line_ratio() {
        settle();
        return m_line_ratio;
    }
    // Forgets textures unused for a while, so a counting score does not pile up textures.
    void end_frame();
    std::size_t size() const { return m_entries.size(); }

private:
    struct Entry {
        Texture texture;
        std::uint64_t last_used = 0;
    };
    // What the search beside the caller found.
    struct FontSearch {
        bool ttf_ready = false;
        std::string ttf_error;
        std::string regular_path, bold_path;
        TTF_Font* probe = nullptr;  // the regular font at 100 pixels, which gives the line ratio
    };
    // Takes over the search's result once it is done (waiting for it if need be); nothing once taken.
    void settle();
    TTF_Font* font(int pixel_size, bool bold);
    // The cached texture of `key` (marked used this frame), or null.
    const Texture* find(const TextKey& key);
    // Uploads white-on-transparent RGBA pixels (rows from the top) as the texture of `key`.
    const Texture* keep(const TextKey& key, int width, int height, const std::uint8_t* rgba);

    std::string m_regular_path;
    std::string m_bold_path;
    std::map<std::pair<int, bool>, TTF_Font*> m_fonts;
    std::map<TextKey, Entry> m_entries;
    std::uint64_t m_frame = 0;
    float m_line_ratio = 1.164f;
    bool m_ttf_ready = false;
    bool m_fonts_found = false;
    std::future<FontSearch> m_search;
};

}  // namespace engine::gl
