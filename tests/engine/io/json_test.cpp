// JSON records: keys written in declaration order as compact text, read back by exact key names.
#include "engine/io/json.h"

#include <gtest/gtest.h>

namespace {

// Pins down how records and JSON text turn into each other and which text is refused. Two small
// record types, one holding a vector of the other, name their members in a macro; the tests
// compare the exact text written, read it back, and feed in text that is broken, nested too deep
// or repeats a key. A failed read leaves the record alone, parse() refuses such text whole, and
// parse_members() drops just the affected members of an object and says why.
struct Entry {
    std::string nameCharacter;
    int charIndex = 0;
    bool Unlock = false;
    // The keys are these member names, case included, so renaming a member changes the stored
    // text.
    ENGINE_JSON_RECORD(Entry, nameCharacter, charIndex, Unlock)
};

// Field order deliberately not alphabetical, so a sorted writer would show.
struct Record {
    int zeta = 0;
    std::string alpha;
    std::vector<Entry> middle;
    bool beta = true;
    // Starts at 5 so that a missing key read as zero would show.
    int stamina = 5;
    ENGINE_JSON_RECORD(Record, zeta, alpha, middle, beta, stamina)
};

TEST(Json, RecordIsWrittenCompactWithKeysInDeclarationOrder) {
    Record record;
    record.zeta = -3;
    // The quotes must come out escaped, while the three UTF-8 bytes of the note U+266A go out as
    // they are.
    record.alpha = "say \"hi\" \xE2\x99\xAA";
    record.middle = {{"Ball", 0, true}, {"Star", 1, false}};
    record.beta = false;
    // The expected text is in pieces because a raw literal would keep \xE2 as four characters; the
    // note's bytes need an ordinary literal.
    EXPECT_EQ(engine::json::write_record(record),
              R"({"zeta":-3,"alpha":"say \"hi\" )"
              "\xE2\x99\xAA"
              R"(","middle":[{"nameCharacter":"Ball","charIndex":0,"Unlock":true},)"
              R"({"nameCharacter":"Star","charIndex":1,"Unlock":false}],"beta":false,"stamina":5})");
}

TEST(Json, RecordReadsBackWhatWasWritten) {
    Record record;
    record.zeta = 7;
    record.alpha = "a";
    record.middle = {{"Ball", 3, true}};
    Record copy;
    ASSERT_TRUE(engine::json::read_record(engine::json::write_record(record), copy));
    // Comparing the written text covers every member named in the macro at once.
    EXPECT_EQ(engine::json::write_record(copy), engine::json::write_record(record));
}

TEST(Json, MissingKeysKeepTheirDefaults) {
    Record record;
    // Keys are missing at both levels: the entry inside middle has only charIndex and takes its
    // own defaults for the rest.
    ASSERT_TRUE(engine::json::read_record(R"({"alpha":"only","middle":[{"charIndex":2}]})", record));
    EXPECT_EQ(record.alpha, "only");
    EXPECT_EQ(record.zeta, 0);
    EXPECT_EQ(record.stamina, 5);
    ASSERT_EQ(record.middle.size(), 1u);
    EXPECT_EQ(record.middle[0].charIndex, 2);
    EXPECT_EQ(record.middle[0].nameCharacter, "");
}

TEST(Json, BadTextFailsTheReadAndLeavesTheRecordAlone) {
    struct Case {
        const char* name;
        const char* text;
    };
    // The first two do not parse at all; the other three are valid JSON that does not fit the
    // record.
    const Case cases[] = {
        {"empty", ""},
        {"cut off", R"({"zeta":1,"alp)"},
        {"not an object", "[1,2,3]"},
        {"wrong type", R"({"zeta":"seven"})"},
        {"wrong nested type", R"({"middle":{"charIndex":1}})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Record record;
        record.alpha = "untouched";
        std::string error;
        EXPECT_FALSE(engine::json::read_record(c.text, record, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(record.alpha, "untouched");
    }
}

TEST(Json, ParseGivesATreeOrAReason) {
    std::string error;
    auto tree = engine::json::parse(R"([{"url":"https://example.com/a","icon":"i.png"}])", &error);
    ASSERT_TRUE(tree.has_value());
    EXPECT_EQ((*tree)[0]["icon"], "i.png");

    EXPECT_FALSE(engine::json::parse("[{\"url\":", &error).has_value());
    EXPECT_NE(error.find("parse error"), std::string::npos) << error;
}

// Puts depth copies of open and close around inner: depth 2 with brackets and 1 gives [[1]]. One
// opener may hold two levels, so 50000 copies of an array with an object in it make 100000.
std::string nested(int depth, const char* open, const char* close, const char* inner) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += open;
    text += inner;
    for (int i = 0; i < depth; ++i) text += close;
    return text;
}

TEST(Json, TextNestedTooDeepOrWithAKeyGivenTwiceIsRefusedWithAReason) {
    struct Case {
        const char* name;
        std::string text;
        const char* reason;  // nullptr: read
    };
    // A bare value adds no level: 64 brackets around 1 are read, 65 with nothing inside are
    // refused. Repeated keys are judged within one object, so the same name in an outer and an
    // inner object is fine.
    const Case cases[] = {
        {"arrays to the limit", nested(64, "[", "]", "1"), nullptr},
        {"objects to the limit", nested(64, R"({"a":)", "}", "1"), nullptr},
        {"arrays one level deeper", nested(65, "[", "]", ""), "the text nests deeper than 64 levels"},
        {"100 000 mixed levels", nested(50000, R"([{"a":)", "}]", "1"), "nests deeper than 64"},
        {"a key twice", R"({"diamond":555,"stamina":3,"diamond":14})", R"(an object holds the key "diamond" twice)"},
        {"a key twice deep inside", R"({"dataSong":[{"id":0},{"id":1,"star":1,"star":3}]})", "\"star\" twice"},
        {"one key in different objects", R"({"a":{"a":1},"b":[{"a":2},{"a":3}]})", nullptr},
        {"a key of control characters, cut", "{\"\\u001b[2J" + std::string(100, 'k') + "\":1,\"\\u001b[2J" +
                                                 std::string(100, 'k') + "\":2}",
         "holds the key \"\\u001b[2Jkkkk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const auto tree = engine::json::parse(c.text, &error);
        if (!c.reason) {
            ASSERT_TRUE(tree.has_value()) << error;
            // The plain parser is the reference: the added checks must not change what is read.
            EXPECT_EQ(engine::json::dump(*tree), engine::json::dump(nlohmann::json::parse(c.text)));
            continue;
        }
        EXPECT_FALSE(tree.has_value());
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        // The message quotes a key from the text, so its length has to stay bounded however long
        // the key is.
        EXPECT_LT(error.size(), 200u) << error;
    }
}

TEST(Json, MembersOfAnObjectAreLeftOutOneByOne) {
    std::vector<engine::json::Refused> refused;
    const std::string text = R"({"deep":)" + nested(100, "[", "]", "") + R"(,"kept":"yes","twice":1,"inner":{"k":1,"k":2},)" +
                             R"("twice":{"a":[1]},"after":[1,{"b":2}]})";
    const auto tree = engine::json::parse_members(text, refused);
    ASSERT_TRUE(tree.has_value());
    // dump() sorts the keys, so after comes first though it stands last in the text. The value of
    // twice is 1, its first copy.
    EXPECT_EQ(engine::json::dump(*tree), R"({"after":[1,{"b":2}],"kept":"yes","twice":1})");
    ASSERT_EQ(refused.size(), 3u);
    EXPECT_EQ(refused[0].key, "deep");
    EXPECT_EQ(refused[0].why, "nests deeper than 64 levels");
    EXPECT_EQ(refused[1].key, "inner");
    EXPECT_EQ(refused[1].why, R"(holds the key "k" twice)");
    EXPECT_EQ(refused[2].key, "twice");
    EXPECT_EQ(refused[2].why, "appears twice (its first copy is read)");

    // Any other text is read whole or refused whole.
    refused.clear();
    // An array has no member to name, so refused stays empty and the missing result is the only
    // sign.
    EXPECT_FALSE(engine::json::parse_members(nested(65, "[", "]", ""), refused).has_value());
    EXPECT_TRUE(refused.empty());
}

TEST(Json, InvalidUtf8IsReplacedInsteadOfThrowing) {
    // The byte FF never occurs in UTF-8. It alone becomes U+FFFD, written EF BF BD, and the text
    // around it is kept.
    Entry entry{"bad \xFF byte", 0, false};
    EXPECT_EQ(engine::json::write_record(entry),
              "{\"nameCharacter\":\"bad \xEF\xBF\xBD byte\",\"charIndex\":0,\"Unlock\":false}");
}

}  // namespace
