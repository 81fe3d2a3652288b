// SDL2_ttf text rasterising and the texture cache.
#include "engine/desktop/text_cache.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <array>
#include <filesystem>
#include <vector>

#include "engine/core/log.h"
#include "engine/io/plain_text.h"

namespace engine::gl {
namespace {

// Our layouts are measured with DejaVu Sans; fontconfig gives it where installed, else the system's sans.
constexpr const char* k_regular_pattern = "DejaVu Sans,sans-serif:style=Book";
constexpr const char* k_bold_pattern = "DejaVu Sans,sans-serif:style=Bold";
// Where fontconfig itself finds nothing (no configuration at all), the usual places of DejaVu.
constexpr std::array k_regular_fonts = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                        "/usr/share/fonts/TTF/DejaVuSans.ttf"};
// Tried in this order by find_font(); the first path that exists wins.
constexpr std::array k_bold_fonts = {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                                     "/usr/share/fonts/TTF/DejaVuSans-Bold.ttf"};
// The font file fontconfig matches to `pattern` (as fc-match does), or the first of `fallbacks` that exists.
template <std::size_t N>
std::string find_font(const char* pattern, const std::array<const char*, N>& fallbacks) {
    // Stays empty when any fontconfig step fails, which leads on to the fallbacks.
    std::string file;
    if (FcInit()) {
        if (FcPattern* wanted = FcNameParse(reinterpret_cast<const FcChar8*>(pattern))) {
            // Both substitutions must come before the match: they apply the configured aliases and
            // fill in defaults the pattern leaves open.
            FcConfigSubstitute(nullptr, wanted, FcMatchPattern);
            FcDefaultSubstitute(wanted);
            FcResult result = FcResultNoMatch;
            if (FcPattern* match = FcFontMatch(nullptr, wanted, &result)) {
                FcChar8* path = nullptr;
                // The path belongs to the match, so it is copied before the pattern is destroyed.
                if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
                    file = reinterpret_cast<const char*>(path);
                FcPatternDestroy(match);
            }
            FcPatternDestroy(wanted);
        }
    }
    // With an error code, exists() reports a path it cannot check as absent instead of throwing.
    std::error_code ec;
    if (!file.empty() && std::filesystem::exists(file, ec)) return file;
    for (const char* p : fallbacks)
        if (std::filesystem::exists(p, ec)) return p;
    return {};
}

}  // namespace

TextCache::TextCache() = default;

// Settling first waits for the search and brings its probe font into m_fonts, so that it is closed
// here too. Fonts must be closed before TTF_Quit().
TextCache::~TextCache() {
    settle();
    m_entries.clear();
    for (auto& [key, f] : m_fonts)
        if (f) TTF_CloseFont(f);
    if (m_ttf_ready) TTF_Quit();
}

// True says only that the search is running or done; available() tells whether fonts were found.
bool TextCache::open() {
    if (m_search.valid() || m_ttf_ready) return true;
    // Nothing else touches SDL_ttf until settle() has taken the result.
    m_search = std::async(std::launch::async, [] {
        // The task fills a local result and touches no member, so it needs no lock; settle() does
        // the logging.
        FontSearch found;
        if (TTF_Init() != 0) {
            // SDL keeps its error text per thread, so it is taken here and carried over in the
            // result.
            found.ttf_error = TTF_GetError();
            return found;
        }
        found.ttf_ready = true;
        found.regular_path = find_font(k_regular_pattern, k_regular_fonts);
        found.bold_path = find_font(k_bold_pattern, k_bold_fonts);
        // A missing weight borrows the other's file, so the two paths are either both set or both
        // empty, and settle() need check only one.
        if (found.regular_path.empty()) found.regular_path = found.bold_path;
        if (found.bold_path.empty()) found.bold_path = found.regular_path;
        if (!found.regular_path.empty()) {
            found.probe = TTF_OpenFont(found.regular_path.c_str(), 100);
            if (!found.probe) found.ttf_error = TTF_GetError();
        }
        return found;
    });
    return true;
}

void TextCache::settle() {
    // get() on the future leaves it invalid, so later calls return here at once.
    if (!m_search.valid()) return;
    FontSearch found = m_search.get();
    if (!found.ttf_ready) {
        log::error("Text: SDL_ttf did not start: " + found.ttf_error);
        return;
    }
    m_ttf_ready = true;
    if (found.regular_path.empty()) {
        log::error("Text: no font found (fontconfig matches none; install fonts-dejavu-core); texts are not drawn");
        return;
    }
    m_regular_path = found.regular_path;
    m_bold_path = found.bold_path;
    m_fonts_found = true;
    // Kept even when null, so font(100, false) does not try the file again. m_fonts now owns the
    // probe.
    m_fonts.emplace(std::make_pair(100, false), found.probe);
    // A height of 116 at size 100 gives 1.16; without a probe the default ratio stays.
    if (found.probe) m_line_ratio = static_cast<float>(TTF_FontHeight(found.probe)) / 100.0f;
    else log::error("Text: cannot open " + m_regular_path + ": " + found.ttf_error);
}

bool TextCache::available() {
    settle();
    return m_fonts_found;
}

TTF_Font* TextCache::font(int pixel_size, bool bold) {
    auto key = std::make_pair(pixel_size, bold);
    auto it = m_fonts.find(key);
    if (it != m_fonts.end()) return it->second;
    const std::string& path = bold ? m_bold_path : m_regular_path;
    TTF_Font* f = path.empty() ? nullptr : TTF_OpenFont(path.c_str(), pixel_size);
    if (!f && !path.empty()) log::error("Text: cannot open " + path + ": " + TTF_GetError());
    // A failed open is remembered as null, so it is logged once per size and weight, not at each
    // text.
    m_fonts.emplace(key, f);
    return f;
}

const Texture* TextCache::get(const TextKey& key) {
    settle();
    if (key.text.empty() || key.pixel_size <= 0 || !m_ttf_ready) return nullptr;
    if (const Texture* cached = find(key)) return cached;
    TTF_Font* f = font(key.pixel_size, key.bold);
    if (!f) return nullptr;
    // Alignment is a setting of the font, which texts of the same size and weight share, so it is
    // set before each rendering.
    TTF_SetFontWrappedAlign(f, key.align == TextAlign::Left    ? TTF_WRAPPED_ALIGN_LEFT
                               : key.align == TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                               : TTF_WRAPPED_ALIGN_CENTER);
    SDL_Color white{255, 255, 255, 255};
    // SDL_ttf's wrapping takes time that grows faster than the text (a million characters never finish): no
    // label of ours holds more than this, so longer text is cut rather than handed over.
    constexpr std::size_t k_max_chars = 1000;
    // Only the rendered text is cut; the cache key keeps the whole one.
    const std::string shown(text::utf8_prefix(key.text, k_max_chars));
    SDL_Surface* surface = TTF_RenderUTF8_Blended_Wrapped(f, shown.c_str(), white,
                                                          static_cast<Uint32>(key.wrap_width > 0 ? key.wrap_width : 0));
    // Nothing is kept for a text that fails, so the next call with it tries again.
    if (!surface) {
        log::warning(std::string("Text: cannot render \"") + std::string(text::utf8_prefix(shown, 80)) + "\": " +
                     TTF_GetError());
        return nullptr;
    }
    // RGBA32 means bytes in the order R, G, B, A on any machine, as keep() expects.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(surface);
    if (!rgba) return nullptr;
    // Rows may be padded: copy them tight for the upload.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(rgba->w * rgba->h * 4));
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y) {
        // Source rows step by pitch, copied rows by width × 4: a 5 pixel wide text takes 20 bytes
        // a row, whatever the padding.
        const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch;
        std::copy(row, row + rgba->w * 4, pixels.begin() + y * rgba->w * 4);
    }
    SDL_UnlockSurface(rgba);
    const Texture* made = keep(key, rgba->w, rgba->h, pixels.data());
    SDL_FreeSurface(rgba);
    return made;
}

}  // namespace engine::gl
