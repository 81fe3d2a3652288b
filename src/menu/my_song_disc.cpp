// Drawing a disc from a song title: colour from a hash of it, grooves, and its initials in a small pixel font.
#include "menu/my_song_disc.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <map>

#include "engine/render/sprite.h"

namespace {

// 5 x 7 glyphs, one row per entry, bit 4 the leftmost pixel.
const std::map<char, std::array<std::uint8_t, 7>>& glyphs() {
    static const std::map<char, std::array<std::uint8_t, 7>> font{
        {'A', {14, 17, 17, 31, 17, 17, 17}}, {'B', {30, 17, 17, 30, 17, 17, 30}}, {'C', {14, 17, 16, 16, 16, 17, 14}},
        {'D', {30, 17, 17, 17, 17, 17, 30}}, {'E', {31, 16, 16, 30, 16, 16, 31}}, {'F', {31, 16, 16, 30, 16, 16, 16}},
        {'G', {14, 17, 16, 23, 17, 17, 15}}, {'H', {17, 17, 17, 31, 17, 17, 17}}, {'I', {14, 4, 4, 4, 4, 4, 14}},
        {'J', {7, 2, 2, 2, 2, 18, 12}},      {'K', {17, 18, 20, 24, 20, 18, 17}}, {'L', {16, 16, 16, 16, 16, 16, 31}},
        {'M', {17, 27, 21, 21, 17, 17, 17}}, {'N', {17, 17, 25, 21, 19, 17, 17}}, {'O', {14, 17, 17, 17, 17, 17, 14}},
        {'P', {30, 17, 17, 30, 16, 16, 16}}, {'Q', {14, 17, 17, 17, 21, 18, 13}}, {'R', {30, 17, 17, 30, 20, 18, 17}},
        {'S', {15, 16, 16, 14, 1, 1, 30}},   {'T', {31, 4, 4, 4, 4, 4, 4}},       {'U', {17, 17, 17, 17, 17, 17, 14}},
        {'V', {17, 17, 17, 17, 17, 10, 4}},  {'W', {17, 17, 17, 21, 21, 21, 10}}, {'X', {17, 17, 10, 4, 10, 17, 17}},
        {'Y', {17, 17, 10, 4, 4, 4, 4}},     {'Z', {31, 1, 2, 4, 8, 16, 31}},     {'0', {14, 17, 19, 21, 25, 17, 14}},
        {'1', {4, 12, 4, 4, 4, 4, 14}},      {'2', {14, 17, 1, 2, 4, 8, 31}},     {'3', {30, 1, 1, 14, 1, 1, 30}},
        {'4', {2, 6, 10, 18, 31, 2, 2}},     {'5', {31, 16, 30, 1, 1, 17, 14}},   {'6', {6, 8, 16, 30, 17, 17, 14}},
        {'7', {31, 1, 2, 4, 8, 8, 8}},       {'8', {14, 17, 17, 14, 17, 17, 14}}, {'9', {14, 17, 17, 15, 1, 2, 12}},     {'?', {14, 17, 1, 2, 4, 0, 4}},
    };
    // Built once, at the first call. It must hold every character that initials() can return, '?'
    // included, because the drawing looks glyphs up with at(), which throws on a missing key.
    return font;
}

// Up to two initials: the first letter or digit of the first two words.
std::string initials(const std::string& title) {
    std::string out;
    bool word_start = true;
    for (char raw : title) {
        // The cast to unsigned char matters: toupper() and isspace() are undefined for negative
        // values, which the bytes of accented letters can be.
        const auto c = static_cast<char>(std::toupper(static_cast<unsigned char>(raw)));
        const bool known = glyphs().count(c) > 0;
        if (word_start && known && out.size() < 2) out += c;
        // A character without a glyph at the start of a word is passed over and the word still
        // counts as beginning: "(live) 99" gives "L9". Inside a word, nothing more is taken until
        // the next space.
        word_start = std::isspace(static_cast<unsigned char>(raw)) != 0 || (word_start && !known);
    }
    return out.empty() ? "?" : out;
}

// A colour of full saturation from a hue in [0, 1).
void hue_colour(double h, double value, std::uint8_t rgb[3]) {
    // Each channel is a clamped ramp around the hue circle. Hue 0 gives r 1, g 0, b 0; the 0.35
    // floor below keeps the weaker channels from going black, so with value 0.55 the result is
    // 140, 49, 49.
    const double r = std::clamp(std::abs(h * 6.0 - 3.0) - 1.0, 0.0, 1.0);
    const double g = std::clamp(2.0 - std::abs(h * 6.0 - 2.0), 0.0, 1.0);
    const double b = std::clamp(2.0 - std::abs(h * 6.0 - 4.0), 0.0, 1.0);
    rgb[0] = static_cast<std::uint8_t>(255.0 * value * (0.35 + 0.65 * r));
    rgb[1] = static_cast<std::uint8_t>(255.0 * value * (0.35 + 0.65 * g));
    rgb[2] = static_cast<std::uint8_t>(255.0 * value * (0.35 + 0.65 * b));
}

}  // namespace

engine::Picture title_disc(const std::string& title) {
    constexpr int k_size = 256;
    std::uint32_t h = 2166136261u;
    // The FNV-1a hash; the unsigned product wraps by design. The same title therefore gets the
    // same colours and grooves each time.
    for (unsigned char c : title) h = (h ^ c) * 16777619u;
    std::uint8_t outer[3], label[3];
    hue_colour((h % 360) / 360.0, 0.55, outer);
    // Uses a different part of the hash than the rim, so the two hues vary separately: for h = 725
    // the rim takes 5 and the label 2.
    hue_colour(((h / 360) % 360) / 360.0, 0.95, label);

    engine::Picture p;
    p.width = p.height = k_size;
    // Starts fully transparent, so pixels outside the disc can simply be skipped.
    p.rgba.assign(static_cast<std::size_t>(k_size * k_size * 4), 0);
    const std::string letters = initials(title);
    const int scale = letters.size() > 1 ? 7 : 9;  // pixels per font pixel
    // A letter takes 6 font pixels, 5 of glyph and 1 of gap, and the last gap is dropped so the
    // text centres properly. Two letters at scale 7 are 2 * 42 - 7 = 77 wide and 49 high, starting
    // at 89, 103.
    const int text_w = static_cast<int>(letters.size()) * 6 * scale - scale, text_h = 7 * scale;
    const int text_x = (k_size - text_w) / 2, text_y = (k_size - text_h) / 2;
    for (int y = 0; y < k_size; ++y) {
        for (int x = 0; x < k_size; ++x) {
            // The half shifts to the pixel's centre, which keeps the disc symmetrical; r is then 0
            // in the middle and 1 at the rim.
            const double dx = x + 0.5 - k_size / 2.0, dy = y + 0.5 - k_size / 2.0;
            const double r = std::sqrt(dx * dx + dy * dy) / (k_size / 2.0);
            std::uint8_t* px = &p.rgba[static_cast<std::size_t>((y * k_size + x) * 4)];
            if (r > 1.0) continue;  // transparent outside the disc
            const std::uint8_t* c = r < 0.47 ? label : outer;
            // Grooves: fine rings on the vinyl, their spacing from the title.
            const double groove = r >= 0.5 ? 0.82 + 0.18 * std::cos(r * (60.0 + h % 40)) : 1.0;
            // The groove factor stays between 0.64 and 1, so it only darkens and the product fits
            // a byte.
            for (int k = 0; k < 3; ++k) px[k] = static_cast<std::uint8_t>(c[k] * groove);
            px[3] = static_cast<std::uint8_t>(std::clamp((1.0 - r) * k_size / 2.0, 0.0, 1.0) * 255.0);  // soft edge
            if (r < 0.05) px[0] = px[1] = px[2] = 20;  // the spindle hole
            // Initials in dark ink on the label.
            const int gx = x - text_x, gy = y - text_y;
            if (gx < 0 || gy < 0 || gx >= text_w || gy >= text_h) continue;
            // At scale 7, gx = 45 falls in cell 1, column 0. Column 5 is the gap between letters,
            // which the next line skips.
            const int cell = gx / (6 * scale), col = (gx % (6 * scale)) / scale, row = gy / scale;
            if (col >= 5 || cell >= static_cast<int>(letters.size())) continue;
            const auto& glyph = glyphs().at(letters[static_cast<std::size_t>(cell)]);
            if (glyph[static_cast<std::size_t>(row)] & (16 >> col)) px[0] = px[1] = px[2] = 28;
        }
    }
    return p;
}

std::shared_ptr<engine::Sprite> disc_picture(const baseSong& song) {
    // A song with a picture of its own uses that; only the others get a drawn disc.
    if (!song.imgCD.empty()) return engine::Sprite::load(song.imgCD);
    // Drawn once per title while a row or the header shows it.
    static std::map<std::string, std::weak_ptr<engine::Sprite>> drawn;
    // The map holds weak pointers, so it does not keep a disc alive: once the last user lets go,
    // lock() gives null and the disc is drawn again. Songs with the same title share one.
    if (auto kept = drawn[song.nameSong].lock()) return kept;
    auto sprite = engine::Sprite::from_picture("disc of " + song.nameSong, title_disc(song.nameSong));
    drawn[song.nameSong] = sprite;
    return sprite;
}
