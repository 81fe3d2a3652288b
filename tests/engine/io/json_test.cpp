// JSON records: keys written in declaration order as compact text, read back by exact key names.
#include "engine/io/json.h"

#include <gtest/gtest.h>

namespace {

struct Entry {
    std::string nameCharacter;
    int charIndex = 0;
    bool Unlock = false;
    ENGINE_JSON_RECORD(Entry, nameCharacter, charIndex, Unlock)
};

// Field order deliberately not alphabetical, so a sorted writer would show.
struct Record {
    int zeta = 0;
    std::string alpha;
    std::vector<Entry> middle;
    bool beta = true;
    int stamina = 5;
    ENGINE_JSON_RECORD(Record, zeta, alpha, middle, beta, stamina)
};

TEST(Json, RecordIsWrittenCompactWithKeysInDeclarationOrder) {
    Record record;
    record.zeta = -3;
    record.alpha = "say \"hi\" \xE2\x99\xAA";
    record.middle = {{"Ball", 0, true}, {"Star", 1, false}};
    record.beta = false;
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
    EXPECT_EQ(engine::json::write_record(copy), engine::json::write_record(record));
}

TEST(Json, MissingKeysKeepTheirDefaults) {
    Record record;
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

TEST(Json, InvalidUtf8IsReplacedInsteadOfThrowing) {
    Entry entry{"bad \xFF byte", 0, false};
    EXPECT_EQ(engine::json::write_record(entry),
              "{\"nameCharacter\":\"bad \xEF\xBF\xBD byte\",\"charIndex\":0,\"Unlock\":false}");
}

}  // namespace
