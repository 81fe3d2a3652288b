// A song file handed to the menu's importer (what a drop onto the window does): the progress card shows while
// the map is made, then the song has its row under MY SONGS, the player is told, and the next run wins it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "app/game_app.h"
#include "app/headless_run.h"
#include "data/my_songs.h"
#include "engine/core/scene_object.h"
#include "engine/headless/headless_backend.h"
#include "engine/io/log.h"
#include "engine/ui/text.h"
#include "menu/controll_menu.h"
#include "menu/my_song_import.h"
#include "menu/thanh_song.h"

namespace {

namespace fs = std::filesystem;

TEST(MenuImport, ADroppedSongShowsItsProgressThenJoinsMySongsAndIsWon) {
    const fs::path dir = fs::temp_directory_path() /
                         ("tumbleroo-menu-import-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::remove_all(dir);
    engine::log::set_echo(false);
    AppOptions options;
    options.headless = options.autoplay = true;
    options.song = my_songs::k_first_song;
    options.data_dir = dir.string();
    // The import is under test, not the services library: the simulated one keeps the run off the Java VM,
    // whose own locks ThreadSanitizer cannot see.
    options.java = JavaChoice::Simulated;
    // No start-up ad (it fails to load at once), so the splash goes straight on to the menu.
    options.ads = false;
    engine::HeadlessBackend hb{engine::HeadlessConfig{}};
    GameApp app(options);
    auto services = std::make_unique<HeadlessServices>(hb.world(), app);
    app.start(hb.world());
    for (int i = 0; i < 5; ++i) hb.step();
    ControllMenu* menu = ControllMenu::Instance.get();
    MySongImport* importer = MySongImport::Instance.get();
    ASSERT_TRUE(menu && importer);

    ASSERT_TRUE(importer->import_file((fs::path(TUMBLEROO_TEST_DATA) / "eval_songs" / "shuffle116.mp3").string()));
    EXPECT_TRUE(importer->panel->active_in_hierarchy());
    // A second drop while the first runs waits its turn, and lands after it.
    ASSERT_TRUE(importer->import_file((fs::path(TUMBLEROO_TEST_DATA) / "eval_songs" / "ballad70.mp3").string()));
    EXPECT_EQ(importer->waiting(), 1u);
    for (int frame = 0; frame < 1000 && (importer->busy() || importer->waiting() > 0); ++frame) {
        hb.step();
        if (importer->waiting() > 0) {
            EXPECT_NE(importer->txt->text().find("(+1)"), std::string::npos) << importer->txt->text();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_FALSE(importer->busy());
    EXPECT_FALSE(importer->panel->active_in_hierarchy());
    EXPECT_TRUE(menu->panelOutOF->active_in_hierarchy());
    EXPECT_NE(menu->txtoutof->text().find("as song 1001"), std::string::npos) << menu->txtoutof->text();

    std::vector<int> rows;
    for (auto& child : menu->contentMySongs->children())
        if (auto* row = child->get_component<thanhSong>()) rows.push_back(row->indexSong);
    EXPECT_EQ(rows, (std::vector<int>{my_songs::k_first_song, my_songs::k_first_song + 1}));

    app.quit(hb.world());
    services.reset();

    // Next time the game starts, the new song plays from the menu like any other.
    const HeadlessRun run = run_autoplay_headless(options);
    EXPECT_TRUE(run.reached_results) << run.stuck_reason;
    EXPECT_EQ(run.summary.result, "win");
    engine::log::set_echo(true);
    fs::remove_all(dir);
}

}  // namespace
