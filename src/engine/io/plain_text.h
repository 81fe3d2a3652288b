// Text from outside (tags, file names, hand-edited lists) made safe to keep, show and print.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine::text {

// The longest start of `text` holding at most `max_chars` characters, cut between UTF-8 sequences (a byte
// that is not valid UTF-8 counts as one character).
std::string_view utf8_prefix(std::string_view text, std::size_t max_chars);

// `text` without control characters (C0 including NUL, tab and newlines, DEL, and the C1 range U+0080..U+009F),
// bytes that are not UTF-8 replaced by U+FFFD, cut to `max_chars` characters.
std::string without_controls(std::string_view text, std::size_t max_chars);

// `text` as it may be written to a terminal: control characters, bytes that are not UTF-8 (and the backslash)
// become \xNN escapes.
std::string escaped(std::string_view text);

}  // namespace engine::text
