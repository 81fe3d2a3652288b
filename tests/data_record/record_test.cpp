// The player record: built on a first run, stored as exact compact JSON, merged with grown catalogues,
// written on pause and quit only.
#include "data_record_support.h"

namespace data_record {
namespace {

// Drives the player record through its life: built from the catalogues, written to the preferences
// store, read back and merged. Each test prepares catalogues or a stored record first, since
// start_app() is where they are read, then changes or inspects `dataConfig`. Pause and quit events
// move the record to disk, and record_on_disk() shows what arrived there, apart from what the
// running store holds.
TEST_F(DataRecordTest, FirstRunBuildsTheRecordFromTheCataloguesWithoutWritingIt) {
    database& db = start_app();

    ASSERT_EQ(db.BaseSong.size(), 3u);
    ASSERT_EQ(db.baseNV.size(), 3u);
    EXPECT_EQ(db.BaseSong[1].imgCD, "pictures/discs/b.png");
    EXPECT_EQ(db.baseNV[2].Spcharacter, "pictures/balls/ruby.png");

    const DataConfig& r = db.dataConfig;
    EXPECT_EQ(r.diamond, 10);
    EXPECT_EQ(r.stamina, 10);
    EXPECT_EQ(r.allstar, 0);
    EXPECT_EQ(r.lastSongPlay, 0);
    EXPECT_EQ(r.CharacterCurrent, 0);
    EXPECT_EQ(db.PlayerSelected, 0);
    EXPECT_TRUE(db.listFavorite.empty());

    // Stars, scores and likes start empty. Only the first song starts unlocked here, as does only
    // the ball with lock type 0 below.
    const std::vector<DataSongBase> songs = {
        {0, "Porch Light", 0, 0, false, true, "US"},
        {1, "Neon Tide", 0, 0, false, false, "EDM"},
        {2, "Lotus Rain", 0, 0, false, false, "VPOP"},
    };
    EXPECT_EQ(r.dataSong, songs);
    const std::vector<DataNV> balls = {
        {"Pebble", 0, 0, 0, 0, true},
        {"Comet", 1, 0, 0, 1, false},
        {"Ruby", 2, 50, 0, 2, false},
    };
    EXPECT_EQ(r.dataNV, balls);

    // The new record lives in memory alone until a pause or quit.
    EXPECT_FALSE(store().has_key(database::k_record_key));
    EXPECT_TRUE(m_log.errors.empty());
}

TEST_F(DataRecordTest, PauseWritesTheRecordAsCompactJsonWithKeysInDeclarationOrder) {
    write_catalogues(R"([{"nameSong": "Say \"Hi\"", "id": 0, "typeUnlock": "", "typerSong": "US"},
                         {"nameSong": "Hà Nội", "id": 1, "typeUnlock": "ads", "typerSong": "VPOP"}])",
                     R"([{"nameCharacter": "Pebble", "charIndex": 0, "price": 0, "lockType": 0},
                         {"nameCharacter": "Ruby", "charIndex": 1, "price": 50, "lockType": 2}])");
    start_app();
    backend().world().app_paused(true);

    // Compared as text, not as parsed JSON, so a reordered key or an added space fails. Renaming
    // or moving a field of the record shows up here.
    const std::string expected =
        R"({"dataSong":[{"id":0,"nameSong":"Say \"Hi\"","star":0,"score":0,"like":false,"unlock":true,"typersong":"US"},)"
        R"({"id":1,"nameSong":"Hà Nội","star":0,"score":0,"like":false,"unlock":false,"typersong":"VPOP"}],)"
        R"("dataNV":[{"nameCharacter":"Pebble","charIndex":0,"price":0,"type":0,"lockType":0,"Unlock":true},)"
        R"({"nameCharacter":"Ruby","charIndex":1,"price":50,"type":0,"lockType":2,"Unlock":false}],)"
        R"("diamond":10,"stamina":10,"allstar":0,"lastSongPlay":0,"CharacterCurrent":0})";
    EXPECT_EQ(store().get_string(database::k_record_key), expected);
    EXPECT_EQ(record_on_disk(), expected);
}

TEST_F(DataRecordTest, ResumeWritesNothingAndPauseAndQuitEachWriteTheChangedRecord) {
    database& db = start_app();
    engine::World& world = backend().world();

    // false means the app comes back, which must not create a record even when none exists yet.
    world.app_paused(false);
    EXPECT_FALSE(store().has_key(database::k_record_key));
    EXPECT_EQ(record_on_disk(), "");

    db.dataConfig.diamond = 33;
    world.app_paused(true);
    DataConfig on_disk;
    ASSERT_TRUE(engine::json::read_record(record_on_disk(), on_disk));
    EXPECT_EQ(on_disk.diamond, 33);

    // Memory now holds 44 and the file 33. The resume has to leave the file at 33, and only the
    // quit brings it to 44.
    db.dataConfig.diamond = 44;
    world.app_paused(false);
    ASSERT_TRUE(engine::json::read_record(record_on_disk(), on_disk));
    EXPECT_EQ(on_disk.diamond, 33);

    world.app_quits();
    ASSERT_TRUE(engine::json::read_record(record_on_disk(), on_disk));
    EXPECT_EQ(on_disk.diamond, 44);
}

TEST_F(DataRecordTest, TheRecordWrittenAtQuitReadsBackEqualOnTheNextStart) {
    database& first = start_app();
    first.dataConfig.diamond = 3;
    first.dataConfig.dataSong[1].unlock = true;
    first.dataConfig.dataSong[2].like = true;
    first.dataConfig.lastSongPlay = 2;
    first.checkStar(2);
    first.checkScore(415);
    first.dataConfig.dataNV[2].Unlock = true;
    first.dataConfig.CharacterCurrent = 2;
    backend().world().app_quits();
    // Copied before the second start, so that the comparison does not rest on the first holder
    // still being there.
    const DataConfig written = first.dataConfig;

    // Reopening makes the second start read from the file and not from values still in memory.
    open_store();
    database& second = start_app();
    EXPECT_EQ(second.dataConfig, written);
    EXPECT_TRUE(m_log.errors.empty());
}

TEST_F(DataRecordTest, AShorterStoredRecordGetsTheNewCatalogueEntriesAndKeepsItsOwn) {
    // Five songs and one ball are stored against a catalogue of seven and three, so songs 5 and 6
    // and balls 1 and 2 are the ones to be added.
    DataConfig stored;
    stored.diamond = 70;
    stored.allstar = 4;
    stored.lastSongPlay = 4;
    for (int i = 0; i < 5; ++i) stored.dataSong.push_back({i, "Old title " + std::to_string(i), 0, 0, false, i == 0, "KPOP"});
    // Songs 1 and 3 get progress of their own, so an entry that was reset or shifted by the merge
    // would not compare equal.
    stored.dataSong[1] = {1, "Old title 1", 3, 900, true, true, "KPOP"};
    stored.dataSong[3] = {3, "Old title 3", 1, 120, false, false, "US"};
    stored.dataNV.push_back({"Old ball", 0, 0, 0, 0, true});
    store_record(stored);

    auto songs = numbered_songs(7);
    songs[3].typeUnlock = "";  // now free, but the player's entry keeps its own unlock flag
    write_catalogues(songs, numbered_balls(3));

    database& db = start_app();
    const DataConfig& r = db.dataConfig;
    ASSERT_EQ(r.dataSong.size(), 7u);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        // The whole entry is compared, so the old title and type must also survive, although the
        // catalogue now names the song differently.
        EXPECT_EQ(r.dataSong[i], stored.dataSong[i]);
    }
    EXPECT_EQ(r.dataSong[5], (DataSongBase{5, "Song 5", 0, 0, false, false, "KPOP"}));
    EXPECT_EQ(r.dataSong[6], (DataSongBase{6, "Song 6", 0, 0, false, false, "KPOP"}));

    ASSERT_EQ(r.dataNV.size(), 3u);
    EXPECT_EQ(r.dataNV[0], stored.dataNV[0]);
    EXPECT_EQ(r.dataNV[1], (DataNV{"Ball 1", 1, 5, 0, 1, false}));
    EXPECT_EQ(r.dataNV[2], (DataNV{"Ball 2", 2, 10, 0, 2, false}));

    EXPECT_EQ(r.diamond, 70);
    EXPECT_EQ(r.allstar, 4);
    EXPECT_EQ(r.lastSongPlay, 4);
    EXPECT_TRUE(m_log.errors.empty());
}

TEST_F(DataRecordTest, KeysMissingFromAStoredRecordReadAsTheFirstRunValues) {
    // The top level lacks diamond and stamina, which fall back to 10, and the one song has only
    // its id and stars.
    store_record(R"({"dataSong":[{"id":0,"star":2}],"allstar":2})");
    database& db = start_app();
    const DataConfig& r = db.dataConfig;
    EXPECT_EQ(r.diamond, 10);
    EXPECT_EQ(r.stamina, 10);
    // Missing fields of a stored song take plain empty values, not the catalogue's: the title
    // stays blank and the song locked, though a first run would unlock song 0. The catalogue only
    // supplies the two entries that are absent altogether.
    EXPECT_EQ(r.dataSong[0], (DataSongBase{0, "", 2, 0, false, false, ""}));
    EXPECT_EQ(r.dataSong.size(), 3u);
    EXPECT_TRUE(m_log.errors.empty());
}

}  // namespace
}  // namespace data_record
