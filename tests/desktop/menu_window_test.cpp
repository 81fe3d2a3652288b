// The real game in a window (offscreen OpenGL or Xvfb) driven by SDL mouse events: it starts on the menu, the
// wheel and a mouse drag scroll the song list, and a click on a row's play button starts that song.
#include <cstdlib>
#include <filesystem>
#include <set>

#include "data/database.h"
#include "engine/io/picture.h"
#include "engine/render/camera.h"
#include "engine/ui/image.h"
#include "engine/ui/scroll_list.h"
#include "gameplay/game_manager.h"
#include "menu_window_fixture.h"
#include "scenes/scenes.h"

namespace {

namespace fs = std::filesystem;
using namespace desktop_test;

TEST_F(MenuWindow, StartsOnTheMenuScrollsItsListAndStartsASongWithTheMouse) {
    ASSERT_TRUE(ControllMenu::Instance);
    ASSERT_TRUE(menu().object()->active_in_hierarchy());
    EXPECT_FALSE(gameplay_loaded(world()));
    const fs::path shot = dir / "menu.png";
    ASSERT_TRUE(backend->save_screenshot(shot.string()));
    if (const char* keep = std::getenv("TUMBLEROO_MENU_SHOT")) fs::copy_file(shot, keep, fs::copy_options::overwrite_existing);
    engine::Picture picture;
    std::string error;
    std::vector<std::uint8_t> bytes;
    {
        std::FILE* f = std::fopen(shot.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        int c;
        while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<std::uint8_t>(c));
        std::fclose(f);
    }
    ASSERT_TRUE(engine::decode_picture(bytes, picture, &error)) << error;
    std::set<int> colours;
    for (std::size_t i = 0; i + 3 < picture.rgba.size(); i += 4)
        colours.insert((picture.rgba[i] >> 4) << 8 | (picture.rgba[i + 1] >> 4) << 4 | (picture.rgba[i + 2] >> 4));
    EXPECT_GE(colours.size(), 60u) << "discs, rows, tabs and texts";

    // The ball shop opens and closes with the mouse.
    click(centre(menu().object()->find_path("MenuScroll/MenuContent/Header/btn_balls")));
    engine::SceneObject* shop = menu().object()->find_path("PanelShop");
    ASSERT_TRUE(shop->active_in_hierarchy());
    backend->frame();
    if (const char* keep = std::getenv("TUMBLEROO_SHOP_SHOT")) backend->save_screenshot(keep);
    click(centre(shop->find_child("btn_back")));
    EXPECT_FALSE(shop->active_in_hierarchy());

    // The wheel turned toward the player moves the rows up; a drag down brings them back.
    engine::ScrollList& list = *menu().menuScroll;
    const glm::vec2 middle = centre(list.object());
    push_motion(middle);
    push_wheel(-3.0f);
    backend->frame();
    EXPECT_NEAR(list.scroll_offset(), 3.0f * list.wheel_step, 1e-3f);
    drag(middle, middle - glm::vec2(0.0f, 120.0f));
    EXPECT_NEAR(list.scroll_offset(), 3.0f * list.wheel_step - 120.0f, 2.0f);

    // A row far down the list: scrolled to with the wheel, its play button clicked, it starts through the
    // loading screen.
    thanhSong* song = row(menu().contentUS, 9);
    ASSERT_NE(song, nullptr);
    for (int i = 0; i < 20 && centre(song->btnType[0]).y < 120.0f; ++i) {
        push_motion(middle);
        push_wheel(-1.0f);
        backend->frame();
    }
    backend->frame();
    if (const char* keep = std::getenv("TUMBLEROO_SCROLLED_SHOT")) backend->save_screenshot(keep);
    ASSERT_NE(song, nullptr);
    ASSERT_TRUE(song->btnType[0]->active_in_hierarchy());
    click(centre(song->btnType[0]));
    EXPECT_TRUE(menu().LoadingGame->active_in_hierarchy());
    backend->run_frames(50);
    if (const char* keep = std::getenv("TUMBLEROO_LOADING_SHOT")) backend->save_screenshot(keep);
    backend->run_frames(50 * 2);
    ASSERT_TRUE(gameplay_loaded(world()));
    EXPECT_TRUE(Game_Manager::Instance()->GamePlay->active_in_hierarchy());
    EXPECT_FALSE(menu().object()->active_in_hierarchy());
    EXPECT_FALSE(menu().LoadingGame->active_in_hierarchy());
    EXPECT_EQ(database::Instance->dataConfig.lastSongPlay, 9);
}

// Pictures of what a reviewer looks at, in the build folder: a row with a long title, a long message, an
// empty MY SONGS tab. The title and the message stay inside their places (their boxes are what the check
// below reads: the drawn text is fitted to them).
TEST_F(MenuWindow, LongTitlesAndMessagesStayInTheirPlacesAndEmptyTabsSaySo) {
    const fs::path out = fs::path(TUMBLEROO_BINARY_DIR) / "screenshots";
    fs::create_directories(out);
    thanhSong* first = row(menu().contentUS, 0);
    ASSERT_NE(first, nullptr);
    first->txtNameSong->set_text("Cherry Soda Summer of the Longest Title Anyone Ever Gave a Song");
    backend->run_frames(2);
    EXPECT_TRUE(backend->save_screenshot((out / "menu_long_title.png").string()));
    // The title's box ends before the heart and the buttons begin.
    const auto title = first->txtNameSong->object()->get_component<engine::UiRect>()->screen_rect();
    const auto heart = first->imgLike->object()->get_component<engine::UiRect>()->screen_rect();
    EXPECT_LE(title.max.x, heart.min.x);
    for (engine::SceneObject* b : first->btnType)
        EXPECT_LE(title.max.x, b->get_component<engine::UiRect>()->screen_rect().min.x);

    menu().show_message("This is not an MP3 file (it does not begin with an MPEG audio frame). Only MP3 files "
                        "can be added to your songs; drop another file or use --import.");
    backend->run_frames(2);
    EXPECT_TRUE(backend->save_screenshot((out / "menu_long_message.png").string()));
    click(centre(menu().panelOutOF->find_path("card/btn_close")));
    EXPECT_FALSE(menu().panelOutOF->active_in_hierarchy());

    click(centre(menu().MenuBt->find_path("tabs/tab_MY SONGS")));
    backend->run_frames(2);
    EXPECT_TRUE(menu().ObjMySongs->find_child("txt_empty")->active_in_hierarchy());
    EXPECT_TRUE(backend->save_screenshot((out / "menu_empty_my_songs.png").string()));
}

// The chosen ball in play, for two balls, and the pause panel: pictures in the build folder, and the ball's
// disc on screen shows its picture's several colours, not one flat colour.
TEST_F(MenuWindow, TheChosenBallWearsItsPictureInPlayAndEscapeShowsThePausePanel) {
    const fs::path out = fs::path(TUMBLEROO_BINARY_DIR) / "screenshots";
    fs::create_directories(out);
    for (int ball : {1, 3}) {
        SCOPED_TRACE("ball " + std::to_string(ball));
        database::Instance->dataConfig.CharacterCurrent = ball;
        ASSERT_TRUE(start_first_song());
        backend->run_frames(40);
        EXPECT_TRUE(backend->save_screenshot((out / ("play_ball_" + std::to_string(ball) + ".png")).string()));

        // The colours inside the ball's disc on the canvas.
        const engine::Picture canvas = backend->read_canvas();
        engine::SceneObject* body = world().find_path("GamePlay/Ball");
        ASSERT_NE(body, nullptr);
        engine::Camera* camera = engine::Camera::main();
        const glm::vec3 centre_point = camera->world_to_screen_point(body->world_position());
        const glm::vec3 edge = camera->world_to_screen_point(body->world_position() + glm::vec3(0.3f, 0.0f, 0.0f));
        const float r = std::abs(edge.x - centre_point.x) * 0.8f;
        ASSERT_GT(r, 5.0f);
        std::set<int> colours;
        for (int y = static_cast<int>(centre_point.y - r); y <= static_cast<int>(centre_point.y + r); ++y)
            for (int x = static_cast<int>(centre_point.x - r); x <= static_cast<int>(centre_point.x + r); ++x) {
                const float dx = static_cast<float>(x) - centre_point.x, dy = static_cast<float>(y) - centre_point.y;
                const int row_index = canvas.height - 1 - y;
                if (dx * dx + dy * dy > r * r || x < 0 || x >= canvas.width || row_index < 0 || row_index >= canvas.height)
                    continue;
                const std::uint8_t* p = &canvas.rgba[(static_cast<std::size_t>(row_index) * canvas.width + x) * 4];
                colours.insert((p[0] >> 5) << 6 | (p[1] >> 5) << 3 | (p[2] >> 5));
            }
        EXPECT_GE(colours.size(), 6u) << "the ball's picture, shaded, not one colour";

        push_key(SDLK_ESCAPE);
        backend->run_frames(3);
        EXPECT_TRUE(world().find_path("GamePlay/Canvas_GamePlay/pn_pause")->active_in_hierarchy());
        if (ball == 1) {
            EXPECT_TRUE(backend->save_screenshot((out / "pause_panel.png").string()));
        }
        click(centre(world().find_path("GamePlay/Canvas_GamePlay/pn_pause/card/btn_menu")));
        backend->run_frames(3);
        ASSERT_TRUE(menu().object()->active_in_hierarchy());
    }
}

}  // namespace
