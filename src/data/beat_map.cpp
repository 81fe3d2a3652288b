// Parsing beat maps without regard to the device's number format.
#include "data/beat_map.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstdint>

#include <fmt/format.h>

namespace {

// Length in bytes of the white-space character at text[i], or 0 when there is none. Besides the ASCII
// spaces this knows the Unicode spaces a text editor may leave behind (no-break space, em space, ...).
std::size_t space_length(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = byte(i);
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') return 1;
    if (c == 0xC2 && i + 1 < text.size() && (byte(i + 1) == 0x85 || byte(i + 1) == 0xA0)) return 2;
    if (i + 2 >= text.size()) return 0;
    const unsigned cp3 = (static_cast<unsigned>(c) << 16) | (static_cast<unsigned>(byte(i + 1)) << 8) | byte(i + 2);
    if (cp3 == 0xE19A80) return 3;                        // U+1680 ogham space mark
    if (cp3 >= 0xE28080 && cp3 <= 0xE2808A) return 3;     // U+2000..U+200A
    if (cp3 == 0xE280A8 || cp3 == 0xE280A9) return 3;     // line and paragraph separators
    if (cp3 == 0xE280AF || cp3 == 0xE2819F) return 3;     // narrow no-break and medium mathematical space
    if (cp3 == 0xE38080) return 3;                        // ideographic space
    return 0;
}

// A decimal number as the beat maps write it: optional sign, digits with an optional '.' fraction, optional
// exponent. Nothing else (no group separators, no "inf" or "nan", no hexadecimal).
bool parse_time(std::string_view piece, float& out) {
    std::size_t start = 0;
    if (!piece.empty() && piece[0] == '+') {
        start = 1;  // from_chars takes '-' but not '+'
        if (piece.size() > 1 && piece[1] == '-') return false;
    }
    const char* first = piece.data() + start;
    const char* last = piece.data() + piece.size();
    if (first == last) return false;
    float value = 0.0f;
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 170000
    // This libc++ has no floating-point from_chars: strtof under the "C" locale (the page never sets another),
    // on the same characters checked first, so both read the same numbers.
    if (std::string_view(first, static_cast<std::size_t>(last - first)).find_first_not_of("0123456789.eE+-") !=
        std::string_view::npos)
        return false;
    const std::string copy(first, last);
    char* stop = nullptr;
    value = std::strtof(copy.c_str(), &stop);
    if (stop != copy.c_str() + copy.size() || !std::isfinite(value)) return false;
#else
    auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
    if (ec != std::errc() || end != last || !std::isfinite(value)) return false;
#endif
    out = value;
    return true;
}

}  // namespace

BeatMap parse_beat_map(std::string_view text, std::string_view file_name) {
    BeatMap map;
    std::size_t i = 0;
    if (text.starts_with("\xEF\xBB\xBF")) i = 3;
    int line = 1;
    while (i < text.size()) {
        if (std::size_t n = space_length(text, i)) {
            if (text[i] == '\n') ++line;
            i += n;
            continue;
        }
        const std::size_t start = i;
        while (i < text.size() && space_length(text, i) == 0) ++i;
        const std::string_view piece = text.substr(start, i - start);
        float value = 0.0f;
        if (!parse_time(piece, value)) {
            map.error = fmt::format("Beat map {}: beat {} (line {}) \"{}\" is not a number of seconds", file_name,
                                    map.times.size() + 1, line, piece.size() > 40 ? piece.substr(0, 40) : piece);
            map.times.clear();
            return map;
        }
        std::string problem;
        if (value < 0.0f) {
            problem = "is negative";
        } else if (!map.times.empty() && value <= map.times.back()) {
            problem = fmt::format("is not after beat {} ({} s)", map.times.size(), map.times.back());
        }
        if (!problem.empty()) {
            map.error = fmt::format("Beat map {}: beat {} (line {}) at {} s {}", file_name, map.times.size() + 1,
                                    line, value, problem);
            map.times.clear();
            return map;
        }
        map.times.push_back(value);
        map.last_line = line;
    }
    if (map.times.empty()) map.error = fmt::format("Beat map {}: no beats in the file", file_name);
    return map;
}

std::string check_beats_fit_audio(float last_beat, int last_line, double audio_seconds, std::string_view file_name) {
    if (static_cast<double>(last_beat) <= audio_seconds) return {};
    return fmt::format("Beat map {}: the last beat (line {}) at {} s lies beyond the end of the audio at {:.3f} s",
                       file_name, last_line, last_beat, audio_seconds);
}
