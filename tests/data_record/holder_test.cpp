// The data holder as a scene object: one shared instance that survives scene loads; the shipped catalogues.
#include "data_record_support.h"

namespace data_record {
namespace {

// Follows the `database` component through scene loads, a rival instance and its own destruction,
// then reads the shipped catalogue files directly. The holder tests all look at
// database::Instance, the pointer shared across scenes, and at the record it carries. The first
// test runs a world of its own, while the next two start the app through the fixture.
TEST_F(DataRecordTest, TheHolderIsTheSharedInstanceAndSurvivesSceneLoads) {
    engine::HeadlessBackend hb;
    engine::World& world = hb.world();
    world.register_scene({0, "Splash", [](engine::Scene& s) { s.create_object("database")->add_component<database>(); }});
    world.register_scene({1, "Menu", [](engine::Scene& s) { s.create_object("ZedurorGame"); }});
    world.load_scene_now("Splash");
    database* db = database::Instance.get();
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(db->BaseSong.size(), 3u);
    // A first run starts with 10 diamonds, so 99 can only come from this very record and not from
    // a rebuilt one.
    db->dataConfig.diamond = 99;

    world.load_scene_now(1);
    hb.step(2);
    EXPECT_EQ(database::Instance.get(), db);
    EXPECT_EQ(database::Instance->dataConfig.diamond, 99);
}

TEST_F(DataRecordTest, ASecondHolderLeavesTheFirstOneInChargeAndWritesNothing) {
    database& first = start_app();
    first.dataConfig.diamond = 25;
    database* second = backend().world().create_object("another database")->add_component<database>();

    EXPECT_EQ(database::Instance.get(), &first);
    EXPECT_FALSE(second->has_record());
    // Only the first holder has a record to write, so the file must hold its 25.
    backend().world().app_quits();
    DataConfig written;
    ASSERT_TRUE(engine::json::read_record(record_on_disk(), written));
    EXPECT_EQ(written.diamond, 25);
}

TEST_F(DataRecordTest, TheInstanceIsNullOnceTheHolderIsDestroyed) {
    database& db = start_app();
    ASSERT_EQ(database::Instance.get(), &db);
    backend().world().destroy(db.object());
    backend().step();
    EXPECT_FALSE(database::Instance);
}

TEST(ShippedCatalogues, ReadCleanlyWithEveryEntryAtItsOwnNumber) {
    test_files::LogCapture log;
    const std::string folder = std::string(TUMBLEROO_ASSETS_DIR) + "/catalogue";
    auto songs = catalogue::read_songs(folder + "/" + catalogue::k_songs_file);
    auto balls = catalogue::read_balls(folder + "/" + catalogue::k_balls_file);
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
    EXPECT_FALSE(songs.empty());
    EXPECT_FALSE(balls.empty());
    // front() on an empty vector is undefined, and the EXPECT above would let the test run on.
    ASSERT_FALSE(songs.empty());
    EXPECT_EQ(songs.front().typeUnlock, "");
}

}  // namespace
}  // namespace data_record
