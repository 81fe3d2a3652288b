// Bad stored records and catalogues: the player's text is kept aside, lists are never read out of range.
#include "data_record_support.h"

#include <climits>

namespace data_record {
namespace {

// Starts the app on damaged records, prefs files and catalogues, then checks three things: what
// the holder works with, what was logged, and what a later start would read from disk. A record
// that cannot be read is replaced as a whole, one with bad numbers is mended in place, and a
// broken catalogue counts as empty. first_run_record is the yardstick for the first kind: what a
// start builds from the fixture's catalogues, with just the song without a typeUnlock and the ball
// of lockType 0 open. The last test calls the catalogue parsers directly, without an app.
DataConfig first_run_record() {
    DataConfig r;
    r.dataSong = {{0, "Porch Light", 0, 0, false, true, "US"},
                  {1, "Neon Tide", 0, 0, false, false, "EDM"},
                  {2, "Lotus Rain", 0, 0, false, false, "VPOP"}};
    r.dataNV = {{"Pebble", 0, 0, 0, 0, true}, {"Comet", 1, 0, 0, 1, false}, {"Ruby", 2, 50, 0, 2, false}};
    return r;
}

TEST_F(DataRecordTest, AnUnreadableStoredRecordIsKeptUnderTheBackupKeyAndANewOneIsBuilt) {
    struct Case {
        const char* name;
        const char* stored;
    };
    // Well-formed JSON is not enough: each value must have the exact type of its field, with no
    // conversion from text, fraction or flag. 10000000000 is refused because an int ends at
    // 2147483647, and a key given twice is refused rather than letting the last one win.
    const Case cases[] = {
        {"not JSON", "diamond=12"},
        {"cut short", R"({"dataSong":[{"id":0,"star":)"},
        {"an array", "[1,2,3]"},
        {"a number", "42"},
        {"diamonds as text", R"({"diamond":"12"})"},
        {"a fraction of diamonds", R"({"diamond":2.5})"},
        {"diamonds beyond int", R"({"diamond":10000000000})"},
        {"stars as a flag", R"({"dataSong":[{"id":0,"star":true}]})"},
        {"unlock as a number", R"({"dataSong":[{"id":0,"unlock":1}]})"},
        {"a title as a number", R"({"dataSong":[{"id":0,"nameSong":7}]})"},
        {"songs as an object", R"({"dataSong":{"id":0}})"},
        {"a ball entry as a string", R"({"dataNV":["Pebble"]})"},
        {"a null value", R"({"stamina":null})"},
        {"diamonds given twice", R"({"diamond":555,"stamina":3,"diamond":14})"},
        {"an extra key nested 64 levels", R"({"diamond":555,"extra":)" "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["
                                           "[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]"
                                           "]]]]]]]]]]]]]]]]}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the backup of the case before. Otherwise this text would go under the next free
        // backup key and the check of k_backup_key would see the older one.
        store().delete_all();
        store_record(c.stored);
        m_log.errors.clear();

        database& db = start_app();
        // Nothing from the bad text may leak in: the cases with a readable diamond of 555 still
        // end with the first-run value.
        EXPECT_EQ(db.dataConfig, first_run_record());
        EXPECT_EQ(store().get_string(database::k_backup_key), c.stored);
        ASSERT_EQ(m_log.errors.size(), 1u);
        EXPECT_NE(m_log.errors[0].find("dataconfig_backup"), std::string::npos) << m_log.errors[0];

        // The pause is what writes the new record over the unreadable text, so the backup has to
        // exist before it.
        backend().world().app_paused(true);
        EXPECT_EQ(store().get_string(database::k_record_key), engine::json::write_record(first_run_record()));
        // A second store on the same folder sees only what was saved, which shows that the backup
        // is on disk and not just in memory.
        engine::Prefs reopened(data_dir());
        EXPECT_EQ(reopened.get_string(database::k_backup_key), c.stored);
    }
}

TEST_F(DataRecordTest, StoredSongValuesOutOfRangeAreMendedWithOneLine) {
    DataConfig stored = first_run_record();
    stored.dataSong[0].star = 99;
    stored.dataSong[1].id = 0;
    stored.dataSong[1].score = -5;
    stored.dataSong[2].star = -1;
    stored.dataSong[2].score = INT_MIN;
    // Past the catalogue's end an entry keeps its number (it is not shown), not its stars.
    stored.dataSong.push_back({-3, "past the end", 7, 0, false, false, "US"});
    stored.allstar = 99;
    store_record(stored);

    database& db = start_app();
    EXPECT_EQ(db.dataConfig.dataSong[0].star, 3);
    EXPECT_EQ(db.dataConfig.dataSong[1].id, 1);
    EXPECT_EQ(db.dataConfig.dataSong[1].score, 0);
    EXPECT_EQ(db.dataConfig.dataSong[2].star, 0);
    EXPECT_EQ(db.dataConfig.dataSong[2].score, 0);
    EXPECT_EQ(db.dataConfig.dataSong[3].id, -3);
    EXPECT_EQ(db.dataConfig.dataSong[3].star, 3);
    // The total also holds stars won on the player's own songs, kept apart from the record: never lowered.
    EXPECT_EQ(db.dataConfig.allstar, 99);
    EXPECT_TRUE(m_log.errors.empty());
    int mended_lines = 0;
    for (const auto& l : m_log.lines) mended_lines += l.find("out of range were mended") != std::string::npos;
    EXPECT_EQ(mended_lines, 1);
    // The line spells out five changes and counts the rest. Six values were mended here, so the
    // star of entry 3, 7 -> 3, is the "1 more".
    EXPECT_TRUE(any_line_has(m_log.lines, "dataSong[0].star 99 -> 3, dataSong[1].id 0 -> 1, dataSong[1].score -5 -> 0, "
                                          "dataSong[2].star -1 -> 0, dataSong[2].score -2147483648 -> 0 and 1 more"));
}

TEST_F(DataRecordTest, APrefsFileWithAValueNestedTooDeepStartsWithThePlayersRecordAndQuitsCleanly) {
    DataConfig stored = first_run_record();
    stored.diamond = 555;
    const std::string deep = std::string(50000, '[') + std::string(50000, ']');
    nlohmann::json file = {{"dataconfig", engine::json::write_record(stored)}};
    std::string text = file.dump();
    // The position size() - 1 is that of the closing brace, so the text becomes one object with
    // "extra" as its second key. Inserting it as text means no value 50000 levels deep has to be
    // built here.
    text.insert(text.size() - 1, R"(,"extra":)" + deep);
    std::filesystem::create_directories(data_dir());
    test_files::write_file(data_dir() / "prefs.json", text);
    // The store from SetUp was opened before this file existed, so it must be opened again to read
    // it.
    open_store();

    database& db = start_app();
    EXPECT_EQ(db.dataConfig.diamond, 555);
    ASSERT_EQ(m_log.errors.size(), 1u);
    EXPECT_NE(m_log.errors[0].find("\"extra\" nests deeper"), std::string::npos) << m_log.errors[0];
    // The whole file is set aside byte for byte, since the value that was dropped cannot be
    // recovered from the store.
    EXPECT_EQ(test_files::read_file(data_dir() / "prefs.json.corrupt-1"), text);

    backend().world().app_quits();
    DataConfig written;
    ASSERT_TRUE(engine::json::read_record(record_on_disk(), written));
    EXPECT_EQ(written.diamond, 555);
}

TEST_F(DataRecordTest, AnEarlierBackupIsNeverOverwrittenByALaterUnreadableRecord) {
    store().set_string(database::k_backup_key, "older broken text");
    store_record("newer broken text");

    start_app();
    EXPECT_EQ(store().get_string(database::k_backup_key), "older broken text");
    EXPECT_EQ(store().get_string("dataconfig_backup_2"), "newer broken text");

    // Killed before a pause: the next start meets the same text and keeps no second copy of it.
    open_store();
    start_app();
    // The same text already lies under dataconfig_backup_2. Without that comparison, each start
    // before a pause would add another numbered copy.
    EXPECT_FALSE(store().has_key("dataconfig_backup_3"));
}

TEST_F(DataRecordTest, AStoredRecordLongerThanTheCataloguesKeepsItsExtraEntries) {
    DataConfig stored;
    for (int i = 0; i < 6; ++i) stored.dataSong.push_back({i, "Kept " + std::to_string(i), i % 4, 10 * i, i == 5, true, "US"});
    for (int i = 0; i < 5; ++i) stored.dataNV.push_back({"Kept ball " + std::to_string(i), i, 0, 0, 0, true});
    // The stars are 0, 1, 2, 3, 0, 1, so the total is 7 and the start finds it in order.
    for (const auto& e : stored.dataSong) stored.allstar += e.star;
    stored.lastSongPlay = 5;
    stored.CharacterCurrent = 4;
    store_record(stored);

    database& db = start_app();
    ASSERT_EQ(db.BaseSong.size(), 3u);
    EXPECT_EQ(db.dataConfig.dataSong, stored.dataSong);
    EXPECT_EQ(db.dataConfig.dataNV, stored.dataNV);
    // Both indexes now name entries of both lists.
    EXPECT_EQ(db.dataConfig.lastSongPlay, 0);
    EXPECT_EQ(db.dataConfig.CharacterCurrent, 0);
    // find_song answers from the catalogue and find_song_record from the record, so the same
    // number can be missing in one and present in the other.
    EXPECT_EQ(db.find_song(5), nullptr);
    EXPECT_NE(db.find_song_record(5), nullptr);
    EXPECT_EQ(db.find_ball(4), nullptr);
    EXPECT_TRUE(any_line_has(m_log.lines, "extra entries are kept"));

    backend().world().app_quits();
    DataConfig written;
    ASSERT_TRUE(engine::json::read_record(record_on_disk(), written));
    // The extra entries must survive the write as well, or the player's results for those songs
    // would be lost at the first quit.
    EXPECT_EQ(written.dataSong, stored.dataSong);
    EXPECT_EQ(written.dataNV, stored.dataNV);
}

TEST_F(DataRecordTest, AMissingOrBrokenCatalogueIsEmptyWithAnErrorLine) {
    struct Case {
        const char* name;
        const char* songs;  // nullptr: no file
        const char* problem;
    };
    const Case cases[] = {
        {"no file", nullptr, "cannot read"},
        {"not JSON", "[{\"nameSong\": ", "is not JSON"},
        {"not an array", R"({"nameSong": "Solo"})", "is not an array"},
        {"an entry of the wrong type", R"([{"nameSong": "A", "id": 0}, {"nameSong": "B", "id": "1"}])", "entry 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the file of the fixture or of the case before, so that the nullptr case really
        // finds none.
        std::filesystem::remove(catalogue_dir() / catalogue::k_songs_file);
        if (c.songs) test_files::write_file(catalogue_dir() / catalogue::k_songs_file, c.songs);
        m_log.errors.clear();

        database& db = start_app();
        // One bad entry empties the whole list: in the last case entry 0 is valid and is still not
        // used.
        EXPECT_TRUE(db.BaseSong.empty());
        EXPECT_TRUE(db.dataConfig.dataSong.empty());
        // The two catalogues are read separately, so a fault in the songs leaves the three balls
        // in place.
        EXPECT_EQ(db.baseNV.size(), 3u);
        ASSERT_EQ(m_log.errors.size(), 1u);
        EXPECT_NE(m_log.errors[0].find(c.problem), std::string::npos) << m_log.errors[0];
        EXPECT_NE(m_log.errors[0].find("songs.json"), std::string::npos) << m_log.errors[0];
    }
}

TEST_F(DataRecordTest, ACatalogueEntryNumberedOffItsPositionIsKeptWithAWarning) {
    auto songs = numbered_songs(3);
    songs[2].id = 7;
    write_catalogues(songs, numbered_balls(2));
    database& db = start_app();
    ASSERT_EQ(db.BaseSong.size(), 3u);
    // The entry stays at position 2 with its id of 7. This is reported as an ordinary log line,
    // not as an error.
    EXPECT_TRUE(any_line_has(m_log.lines, "has id 7"));
    EXPECT_TRUE(m_log.errors.empty());
}

}  // namespace
}  // namespace data_record

namespace {

TEST(CatalogueNames, NamesThatCouldLeaveTheirFolderAreEmptiedWithAnErrorLine) {
    struct Case {
        const char* name;
        std::string nameid, picture;
        bool nameid_kept, picture_kept;
    };
    // A Nameid must be a single name, while a picture may lie in folders, so "songs/neontide" is
    // refused and "pictures/discs/x.png" kept. The NUL case passes explicit lengths, 17 and 10,
    // because a string built from the bare literal would stop at the NUL and "a.png" would pass as
    // a plain name.
    const Case cases[] = {
        {"plain names", "neontide", "pictures/discs/neontide.png", true, true},
        {"dots inside names", "neon.tide..v2", "pictures/a..b.png", true, true},
        {"climbing out", "../../../outside/evil", "../../outside/evil.png", false, false},
        {"a folder separator", "songs/neontide", "pictures/discs/x.png", false, true},
        {"a backslash", "..\\evil", "pictures\\evil.png", false, false},
        {"a NUL", std::string("../../etc/passwd\0", 17), std::string("a.png\0.txt", 10), false, false},
        {"absolute paths", "/etc/passwd", "/etc/passwd", false, false},
        {"dot folders", "..", "pictures/./a.png", false, false},
        {"empty parts", "", "pictures//a.png", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Editing the parsed value and dumping it lets the library escape backslashes and the NUL,
        // so the parser gets valid JSON and only the name itself is at fault.
        nlohmann::json songs = nlohmann::json::parse(data_record::k_songs_text);
        songs[1]["Nameid"] = c.nameid;
        songs[1]["imgCD"] = c.picture;
        test_files::LogCapture log;
        const std::vector<baseSong> read = catalogue::parse_songs(songs.dump(), "songs.json");
        ASSERT_EQ(read.size(), 3u) << "the entry keeps its place";
        EXPECT_EQ(read[1].Nameid, c.nameid_kept ? c.nameid : "");
        EXPECT_EQ(read[1].imgCD, c.picture_kept ? c.picture : "");
        EXPECT_EQ(read[1].nameSong, "Neon Tide");
        EXPECT_EQ(read[0].Nameid, "porchlight");
        // One line for each refused field: two for "climbing out", one for "a folder separator".
        // An empty Nameid counts as refused too, although emptying it changes nothing.
        EXPECT_EQ(log.errors.size(), static_cast<std::size_t>(!c.nameid_kept) + !c.picture_kept);
        for (const auto& line : log.errors) {
            EXPECT_NE(line.find("song 1 of songs.json"), std::string::npos) << line;
            EXPECT_EQ(line.find('\0'), std::string::npos) << "a NUL would cut the line";
        }
    }

    nlohmann::json balls = nlohmann::json::parse(data_record::k_balls_text);
    balls[2]["Spcharacter"] = "../../secret.png";
    test_files::LogCapture log;
    const auto read = catalogue::parse_balls(balls.dump(), "balls.json");
    ASSERT_EQ(read.size(), 3u);
    // Only the bad field is cleared. The ball keeps its place and its neighbour keeps its picture.
    EXPECT_EQ(read[2].Spcharacter, "");
    EXPECT_EQ(read[1].Spcharacter, "pictures/balls/comet.png");
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_NE(log.errors[0].find("ball 2 of balls.json: Spcharacter"), std::string::npos) << log.errors[0];
}

}  // namespace
