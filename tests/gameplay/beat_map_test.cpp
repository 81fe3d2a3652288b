// The beat-map format: separators, line ends, byte-order mark, bad pieces and empty files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/beat_map.h"

namespace {

// Feeds short texts to parse_beat_map and checks either the times it returns or the refusal and
// its message. A table covers the accepted and refused spellings, and the other tests pin down how
// beats and lines are counted, how exact the floats are and where the audio must end. The audio
// check takes the last time and line that a parse has stored, so parsing comes first. The tests
// share no state.
struct FormatCase {
    const char* name;
    std::string text;
    // An accepted map holds at least one beat, so an empty list is free to mean refusal.
    std::vector<float> beats;  // empty: the map is refused
};

TEST(BeatMapFormat, SeparatorsLineEndsAndMarksReadTheSameBeats) {
    const std::vector<float> three = {0.5f, 1.25f, 2.0f};
    // Literals are split after a byte escape because \x takes in every hex digit that follows:
    // "\xBF0.5" would be read as \xBF0. In the last case both numbers round to 1.0f, as floats
    // just above 1 lie about 0.00000012 apart, so order has to be judged after conversion.
    const FormatCase cases[] = {
        {"line feeds", "0.5\n1.25\n2", three},
        {"single spaces", "0.5 1.25 2", three},
        {"tabs", "0.5\t1.25\t2", three},
        {"final line feed", "0.5\n1.25\n2\n", three},
        {"blank lines", "0.5\n\n1.25\n\n\n2", three},
        {"CR LF line ends", "0.5\r\n1.25\r\n2\r\n", three},
        {"byte-order mark", "\xEF\xBB\xBF" "0.5\n1.25\n2", three},
        {"leading and mixed white space", "  \t0.5 \n 1.25\t\t2  ", three},
        {"no-break space", "0.5\xC2\xA0" "1.25\xE2\x80\x83" "2", three},
        {"explicit plus sign and exponent", "+0.5\n125e-2\n2.", three},
        {"one beat", "7.75", {7.75f}},
        {"decimal comma", "0,5\n1,25", {}},
        {"group separator", "1,000.5", {}},
        {"a word", "0.5\nbeat\n2", {}},
        {"a trailing unit", "0.5s\n1.0", {}},
        {"two signs", "+-0.5", {}},
        {"infinity", "0.5\ninf", {}},
        {"not a number", "nan", {}},
        {"empty file", "", {}},
        {"only white space", " \r\n\t\n", {}},
        {"only a byte-order mark", "\xEF\xBB\xBF", {}},
        {"starts at zero", "0\n0.5", {0.0f, 0.5f}},
        {"a negative time", "-0.5\n1.0", {}},
        {"negative zero after zero", "0\n-0", {}},
        {"times out of order", "0.5\n2.0\n1.25", {}},
        {"a repeated time", "0.5\n1.0\n1.0\n1.5", {}},
        {"equal once read as floats", "1.00000001\n1.00000002", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BeatMap map = parse_beat_map(c.text, "song.txt");
        if (c.beats.empty()) {
            EXPECT_FALSE(map.ok());
            // Beats read before the bad piece must be dropped too: "0.5, beat, 2" may not leave
            // 0.5 behind.
            EXPECT_TRUE(map.times.empty());
        } else {
            EXPECT_TRUE(map.ok()) << map.error;
            EXPECT_EQ(map.times, c.beats);
        }
    }
}

TEST(BeatMapFormat, RefusalNamesTheFileTheBeatAndTheLine) {
    BeatMap map = parse_beat_map("0.5\n1.0\r\n\n1.5x\n2.0", "neondiner.txt");
    ASSERT_FALSE(map.ok());
    EXPECT_NE(map.error.find("neondiner.txt"), std::string::npos) << map.error;
    EXPECT_NE(map.error.find("beat 3"), std::string::npos) << map.error;
    EXPECT_NE(map.error.find("line 4"), std::string::npos) << map.error;
    EXPECT_NE(map.error.find("\"1.5x\""), std::string::npos) << map.error;
}

TEST(BeatMapFormat, BeatsOutOfOrderNameTheirLineAndTheBeatBefore) {
    BeatMap map = parse_beat_map("0.5\n1.0\n\n0.75\n2.0", "neondiner.txt");
    ASSERT_FALSE(map.ok());
    EXPECT_NE(map.error.find("neondiner.txt: beat 3 (line 4) at 0.75 s is not after beat 2 (1 s)"), std::string::npos)
        << map.error;
    // -1 is also not after 0.5, yet the message must give the sign as the reason, not the order.
    map = parse_beat_map("0.5\n-1", "x.txt");
    EXPECT_NE(map.error.find("beat 2 (line 2) at -1 s is negative"), std::string::npos) << map.error;
}

TEST(BeatMapFormat, TheLastBeatMustLieWithinTheAudio) {
    BeatMap map = parse_beat_map("0.5\n1.0\n\n88.25\n", "song.txt");
    ASSERT_TRUE(map.ok());
    EXPECT_EQ(map.last_line, 4);
    // A beat exactly at the end of the audio is accepted. 88.25 has an exact float value, so
    // comparing it with the double is a true tie.
    EXPECT_EQ(check_beats_fit_audio(map.times.back(), map.last_line, 88.25, "song.txt"), "");
    EXPECT_EQ(check_beats_fit_audio(map.times.back(), map.last_line, 90.0, "song.txt"), "");
    EXPECT_EQ(check_beats_fit_audio(map.times.back(), map.last_line, 87.75, "song.txt"),
              "Beat map song.txt: the last beat (line 4) at 88.25 s lies beyond the end of the audio at 87.750 s");
}

TEST(BeatMapFormat, EmptyFileIsRefusedWithTheFileName) {
    BeatMap map = parse_beat_map("", "coraldrift.txt");
    ASSERT_FALSE(map.ok());
    EXPECT_NE(map.error.find("coraldrift.txt"), std::string::npos);
}

TEST(BeatMapFormat, TimesKeepFileOrderAndFloatValues) {
    BeatMap map = parse_beat_map("0.1\n2.727\n3.409\n88.282", "x.txt");
    ASSERT_TRUE(map.ok());
    // The comparison is exact, so each text must give the very float that the literal gives.
    EXPECT_EQ(map.times, (std::vector<float>{0.1f, 2.727f, 3.409f, 88.282f}));
}

}  // namespace
