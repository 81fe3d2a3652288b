// Test fixture for the play screen's interface: the real "GamePlay" scene on the headless backend with the
// player data holder, real taps on the canvas's buttons, and a run that falls by not steering at all.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "gameplay/ball_controll.h"
#include "data/database.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/headless/headless_backend.h"
#include "engine/io/prefs.h"
#include "engine/io/test_files.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "gameplay/game_manager.h"
#include "gameplay/end_game_manager.h"
#include "gameplay/game_ui.h"
#include "scenes/scenes.h"

namespace ingame_ui_test {

class PlayScreenUi : public ::testing::Test {
protected:
    void SetUp() override {
        m_backend = std::make_unique<engine::HeadlessBackend>();
        engine::World& w = world();
        w.create_scene("Start");
        data = w.create_object("database")->add_component<database>();
        data->dataConfig.lastSongPlay = 0;
        register_scenes(w);
        w.load_scene_now(k_gameplay_scene);
    }
    void TearDown() override {
        m_backend.reset();
    }

    // The first frame finishes the song's loads.
    void wait_for_song() {
        ASSERT_TRUE(hb().step_until([&] { return manager().IsSongReady(); }, 50));
    }

    engine::HeadlessBackend& hb() { return *m_backend; }
    engine::World& world() { return m_backend->world(); }
    Game_Manager& manager() { return *Game_Manager::Instance(); }
    Ball_Controll& ball() { return *Ball_Controll::Instance(); }
    Game_UI& ui() { return *Game_UI::Instance(); }
    EndGame_Manager& results() { return *ui().pn_endgame->get_component<EndGame_Manager>(); }
    DataSongBase& song_record() { return data->dataConfig.dataSong.at(0); }

    // An element of the interface by its path under the canvas ("pn_endgame/btnx2dimond").
    engine::SceneObject* element(const std::string& path) {
        engine::SceneObject* found = ui().object()->find_path(path);
        EXPECT_NE(found, nullptr) << path;
        return found;
    }
    static std::string text_of(engine::Text* text) { return text ? text->text() : "<none>"; }

    // A finger taps the middle of the element's box on the screen (down in one frame, up in the next).
    void tap(engine::SceneObject* target) {
        ASSERT_NE(target, nullptr);
        hb().tap(target->get_component<engine::UiRect>()->screen_rect().center());
    }
    void tap(const std::string& path) { tap(element(path)); }

    void step_seconds(float seconds) {
        const int frames = static_cast<int>(seconds / hb().config().step_seconds + 0.5f);
        hb().step(frames);
    }

    // Starts the run with a tap and never steers: the ball hops straight ahead and comes down beside the
    // first tile that lies off the middle. Returns once the revival offer is open.
    void fall_into_revival_offer() {
        wait_for_song();
        tap("pn_taptostart");
        ASSERT_EQ(manager().gamestate, GameState::Playing);
        ASSERT_TRUE(hb().step_until([&] { return ui().pn_revival->active_self(); }, 60 * 50));
    }

    database* data = nullptr;
    test_files::LogCapture m_log;

private:
    engine::Prefs m_store;  // memory only: these tests never write the player's file
    engine::ScopedPrefs m_prefs_scope{m_store};
    std::unique_ptr<engine::HeadlessBackend> m_backend;
};

}  // namespace ingame_ui_test
