// Control characters and length limits for outside text.
#include "engine/io/plain_text.h"

#include <fmt/format.h>

namespace engine::text {
namespace {

bool continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Length of the UTF-8 sequence starting at `i`: 1 for a byte that does not start a whole, valid-looking sequence.
std::size_t sequence_length(std::string_view text, std::size_t i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const std::size_t n = c < 0xC0 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : c < 0xF8 ? 4 : 1;
    if (n == 1 || i + n > text.size()) return 1;
    for (std::size_t k = 1; k < n; ++k)
        if (!continuation(static_cast<unsigned char>(text[i + k]))) return 1;
    return n;
}

// A byte that is no part of a whole UTF-8 sequence.
bool is_invalid(std::string_view sequence) {
    return sequence.size() == 1 && static_cast<unsigned char>(sequence[0]) >= 0x80;
}

bool is_control(std::string_view sequence) {
    const auto c = static_cast<unsigned char>(sequence[0]);
    if (sequence.size() == 1) return c < 0x20 || c == 0x7F;
    // U+0080..U+009F are C2 80..C2 9F.
    return sequence.size() == 2 && c == 0xC2 && static_cast<unsigned char>(sequence[1]) < 0xA0;
}

}  // namespace

std::string_view utf8_prefix(std::string_view text, std::size_t max_chars) {
    std::size_t i = 0;
    for (std::size_t chars = 0; i < text.size() && chars < max_chars; ++chars) i += sequence_length(text, i);
    return text.substr(0, i);
}

std::string without_controls(std::string_view text, std::size_t max_chars) {
    std::string out;
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size() && chars < max_chars;) {
        const std::size_t n = sequence_length(text, i);
        const std::string_view sequence = text.substr(i, n);
        i += n;
        if (is_control(sequence)) continue;
        // Replaced, not kept: kept, the bytes around a dropped control could join into a control of their own.
        out += is_invalid(sequence) ? std::string_view("\xEF\xBF\xBD") : sequence;
        ++chars;
    }
    return out;
}

std::string escaped(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = sequence_length(text, i);
        const std::string_view sequence = text.substr(i, n);
        i += n;
        if (is_control(sequence) || is_invalid(sequence) || sequence == "\\") {
            for (unsigned char c : sequence) out += fmt::format("\\x{:02x}", c);
        } else {
            out += sequence;
        }
    }
    return out;
}

}  // namespace engine::text
