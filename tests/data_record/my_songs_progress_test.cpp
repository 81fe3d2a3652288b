// The stored progress of imported songs: what cannot be read is kept aside and reported, values out of range
// are mended with a line, and no stored depth crashes a start or a quit.
#include "data/my_songs.h"

#include "data_record_support.h"
#include "engine/platform/paths.h"

namespace data_record {
namespace {

// Two imported songs listed in the data folder, as an import leaves them.
class MySongsProgressTest : public DataRecordTest {
protected:
    // The list goes to disk before a test starts the app. Its order matters: the tests take
    // records[0] for "h1" and records[1] for "h2".
    void SetUp() override {
        DataRecordTest::SetUp();
        engine::set_data_dir(data_dir());
        std::filesystem::create_directories(data_dir() / my_songs::k_folder);
        std::string error;
        ASSERT_TRUE(my_songs::write_list(data_dir() / my_songs::k_folder,
                                         {{"h1", "my_h1", "First", "", 30.0, 120.0, 60},
                                          {"h2", "my_h2", "Second", "", 30.0, 120.0, 60}},
                                         error))
            << error;
    }
    // The engine's data folder outlives the test, so it is cleared here to keep later tests from
    // pointing at this one's files.
    void TearDown() override {
        DataRecordTest::TearDown();
        engine::set_data_dir({});
    }

    // Saving and reopening makes the next start read the text from the file, as after a real
    // restart. Anything set on the store beforehand is saved along with it. The ASSERT leaves only
    // this helper, not the calling test.
    void store_progress(const std::string& text) {
        store().set_string(my_songs::k_progress_key, text);
        ASSERT_TRUE(store().save());
        open_store();
    }
    // A start and a quit; the progress the next start would read.
    nlohmann::json start_and_quit() {
        start_app();
        backend().world().app_quits();
        // A fresh Prefs on the same folder sees only what the quit has saved. With no progress
        // stored, the default "null" parses to a JSON null, where an empty text would throw.
        engine::Prefs reopened(data_dir());
        return nlohmann::json::parse(reopened.get_string(my_songs::k_progress_key, "null"));
    }
};

TEST_F(MySongsProgressTest, AnEntryThatCannotBeReadIsKeptAsideAndReportedWhileTheOthersAreKept) {
    struct Case {
        const char* name;
        const char* first;  // progress of "h1"
        const char* why;
    };
    // Each entry is valid JSON that does not fit the record: 10000000000, for one, is above the
    // int limit of 2147483647.
    const Case cases[] = {
        {"score as text", R"({"star":2,"score":"high","like":true})", "score: expected whole number, found string"},
        {"a fraction of stars", R"({"star":1.5,"score":10})", "star: expected whole number"},
        {"score beyond int", R"({"star":1,"score":10000000000})", "out of range"},
        {"not an object", R"([1,2])", "expected object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A backup left by the previous case would occupy "mysongs_backup", and this case's would
        // land under another key.
        store().delete_all();
        store_progress(std::string(R"({"h1":)") + c.first + R"(,"h2":{"star":3,"score":77,"like":true}})");
        m_log.errors.clear();

        database& db = start_app();
        EXPECT_EQ(db.mySongs.records[0].score, 0);
        EXPECT_EQ(db.mySongs.records[1].score, 77);
        EXPECT_EQ(db.mySongs.records[1].star, 3);
        // Must be an ASSERT, because the lines below index errors[0].
        ASSERT_EQ(m_log.errors.size(), 1u);
        EXPECT_NE(m_log.errors[0].find(c.why), std::string::npos) << m_log.errors[0];
        EXPECT_NE(m_log.errors[0].find("of \"First\" cannot"), std::string::npos) << m_log.errors[0];
        EXPECT_NE(m_log.errors[0].find("mysongs_backup"), std::string::npos) << m_log.errors[0];
        // Only the bad entry is set aside, without "h2". Comparing parsed values leaves spacing
        // and key order out of it.
        EXPECT_EQ(nlohmann::json::parse(store().get_string("mysongs_backup")),
                  nlohmann::json::parse(std::string(R"({"h1":)") + c.first + "}"));

        // Quitting writes the progress again with a zero score for "h1", so from then on the
        // backup is the only place the old value survives.
        backend().world().app_quits();
        engine::Prefs reopened(data_dir());
        EXPECT_EQ(nlohmann::json::parse(reopened.get_string("mysongs_backup")),
                  nlohmann::json::parse(std::string(R"({"h1":)") + c.first + "}"));
        const auto progress = nlohmann::json::parse(reopened.get_string(my_songs::k_progress_key));
        EXPECT_EQ(progress["h2"]["score"], 77);
        EXPECT_EQ(progress["h1"]["score"], 0);
    }
}

// These values have the right type, so they are clamped instead of set aside: stars to 0..3, a
// negative score to 0. The mending goes to the plain log and must not count as an error.
TEST_F(MySongsProgressTest, StoredValuesOutOfRangeAreMendedWithOneLine) {
    struct Case {
        const char* name;
        const char* stored;
        int star, score;
        const char* line;
    };
    // -2147483648 still fits an int and is mended, unlike the larger number in the test above.
    // Only the bad field changes: star 99 becomes 3 while its score stays 40.
    const Case cases[] = {
        {"a negative score", R"({"star":1,"score":-5})", 1, 0, "\"First\".score -5 -> 0"},
        {"the lowest int", R"({"star":0,"score":-2147483648})", 0, 0, "\"First\".score -2147483648 -> 0"},
        {"star 99", R"({"star":99,"score":40})", 3, 40, "\"First\".star 99 -> 3"},
        {"a negative star", R"({"star":-1,"score":40})", 0, 40, "\"First\".star -1 -> 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store().delete_all();
        store_progress(std::string(R"({"h1":)") + c.stored + "}");
        m_log.lines.clear();

        database& db = start_app();
        EXPECT_EQ(db.mySongs.records[0].star, c.star);
        EXPECT_EQ(db.mySongs.records[0].score, c.score);
        EXPECT_TRUE(any_line_has(m_log.lines, c.line));
        EXPECT_TRUE(m_log.errors.empty());
    }
}

TEST_F(MySongsProgressTest, ProgressNestedTooDeepIsKeptAsideOnceAndTheGameStartsAndQuits) {
    // The 50000 nested arrays sit in "h1" only, after a readable "h2", and go far past the limit
    // of 64 levels named in the error.
    const std::string deep = R"({"h2":{"star":3,"score":77},"h1":)" + std::string(50000, '[') + std::string(50000, ']') + "}";
    store_progress(deep);
    m_log.errors.clear();

    const nlohmann::json progress = start_and_quit();
    ASSERT_EQ(m_log.errors.size(), 1u);
    EXPECT_NE(m_log.errors[0].find("nests deeper than 64 levels"), std::string::npos) << m_log.errors[0];
    EXPECT_EQ(progress["h1"]["score"], 0);
    engine::Prefs reopened(data_dir());
    // Here the whole text is kept, character for character and with "h2" in it, unlike a single
    // unreadable entry, which is set aside alone.
    EXPECT_EQ(reopened.get_string("mysongs_backup"), deep);
}

TEST_F(MySongsProgressTest, UnreadableProgressTextIsKeptUnderANewKeyBesideAnOlderBackup) {
    // store_progress() saves this older backup too, so the start finds the first key taken and
    // must move on to "mysongs_backup_2".
    store().set_string("mysongs_backup", "an older casualty");
    store_progress("not JSON");
    start_and_quit();
    engine::Prefs reopened(data_dir());
    EXPECT_EQ(reopened.get_string("mysongs_backup"), "an older casualty");
    EXPECT_EQ(reopened.get_string("mysongs_backup_2"), "not JSON");
}

}  // namespace
}  // namespace data_record
