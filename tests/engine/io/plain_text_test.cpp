// Outside text: control characters dropped or escaped, lengths cut between UTF-8 sequences.
#include <gtest/gtest.h>

#include <string>

#include "engine/io/plain_text.h"

namespace {

TEST(PlainText, ControlsAreDroppedAndTheLengthIsCutBetweenCharacters) {
    struct Case {
        const char* name;
        std::string text;
        std::size_t max_chars;
        std::string expected;
    };
    const Case cases[] = {
        {"plain", "River Song", 200, "River Song"},
        {"screen clear", "\x1b[2JTitle", 200, "[2JTitle"},
        {"bell, backspace, newline, tab", "a\x07" "b\x08" "c\nd\te\r", 200, "abcde"},
        {"NUL inside", std::string("ab\0cd", 5), 200, "abcd"},
        {"DEL and C1 controls", "x\x7f" "y\xc2\x9b" "z\xc2\xa0", 200, "xyz\xc2\xa0"},
        {"cut counts characters", "\xc3\xa9\xc3\xa9\xc3\xa9", 2, "\xc3\xa9\xc3\xa9"},
        {"cut never splits a sequence", "ab\xe2\x82\xac", 3, "ab\xe2\x82\xac"},
        {"invalid bytes are replaced, one character each", "\xff\xfe" "abc", 3, "\xef\xbf\xbd\xef\xbf\xbd" "a"},
        // Kept, C2 and 85 would join into U+0085 once the control between them is gone.
        {"no control is made of what is left", "\xc2\x01\x85", 10, "\xef\xbf\xbd\xef\xbf\xbd"},
        {"controls do not count", "\x1b\x1b\x1bxy", 1, "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(engine::text::without_controls(c.text, c.max_chars), c.expected);
    }
}

TEST(PlainText, APrefixOfAMillionCharactersIsCutWithoutSplitting) {
    std::string text;
    for (int i = 0; i < 1'000'000; ++i) text += "\xc3\xa9";
    EXPECT_EQ(engine::text::utf8_prefix(text, 1000).size(), 2000u);
    EXPECT_EQ(engine::text::utf8_prefix("a\xe2\x82", 2), "a\xe2");  // a cut-off sequence is single bytes
    EXPECT_EQ(engine::text::utf8_prefix("abc", 10), "abc");
}

TEST(PlainText, EscapedTextHasNoControlBytesLeft) {
    EXPECT_EQ(engine::text::escaped("\x1b[2Jsong\\1.mp3\n"), "\\x1b[2Jsong\\x5c1.mp3\\x0a");
    EXPECT_EQ(engine::text::escaped("caf\xc3\xa9"), "caf\xc3\xa9");
    EXPECT_EQ(engine::text::escaped("\x9b" "2J"), "\\x9b2J");  // a lone byte some terminals take for CSI
}

}  // namespace
