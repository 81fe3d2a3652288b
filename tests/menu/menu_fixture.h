// Test fixture for the menu: the real app started on the headless backend with a song catalogue of the test's
// own (songs of the demo folder under genres, unlock kinds and prices the test chooses), the real ball
// catalogue or one of the test's own, an optional stored record, and real taps on what the menu shows.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/game_app.h"
#include "data/catalogue.h"
#include "data/database.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_player.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/headless/headless_backend.h"
#include "engine/io/log.h"
#include "engine/io/prefs.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_events.h"
#include "engine/ui/ui_rect.h"
#include "menu/controll_menu.h"
#include "menu/thanh_song.h"

namespace menu_test {

// The demo songs whose files the fixture's entries borrow.
inline const std::vector<std::string> k_demo = {"sundayhighway", "starlightsignal", "coraldrift", "lanternriver",
                                                "neondiner", "papermoonletter", "midnightcircuit", "oldstreetrain"};

struct SongSpec {
    std::string genre = "US";
    std::string unlock;  // "", "diamond", "ads" or anything else
    int price = 0;
    std::string nameid;  // a demo song by default
};

inline nlohmann::json song_entry(int id, const SongSpec& spec) {
    const std::string nameid = spec.nameid.empty() ? k_demo[static_cast<std::size_t>(id) % k_demo.size()] : spec.nameid;
    return {{"nameSong", "Song " + std::to_string(id)},
            {"nameBand", "Band " + std::to_string(id)},
            {"id", id},
            {"typeUnlock", spec.unlock},
            {"priceUnlock", spec.price},
            {"imgCD", "pictures/discs/" + k_demo[static_cast<std::size_t>(id) % k_demo.size()] + ".png"},
            {"Nameid", nameid},
            {"typerSong", spec.genre}};
}

inline std::vector<SongSpec> free_songs(const std::vector<std::string>& genres) {
    std::vector<SongSpec> out;
    for (const auto& g : genres) out.push_back({g});
    return out;
}

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::set_echo(false);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_dir = std::filesystem::temp_directory_path() /
                ("tumbleroo-menu-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir / "catalogue");
        std::filesystem::copy_file(catalogue::catalogue_path() + "/" + catalogue::k_balls_file,
                                   m_dir / "catalogue" / catalogue::k_balls_file);
        songs(free_songs({"US", "KPOP", "EDM", "VPOP"}));
    }
    void TearDown() override {
        quit();
        catalogue::set_catalogue_path("");
        engine::log::set_echo(true);
        std::filesystem::remove_all(m_dir);
    }

    // The song catalogue of this test (before start()).
    void songs(const std::vector<SongSpec>& specs) {
        m_specs = specs;
        nlohmann::json list = nlohmann::json::array();
        for (std::size_t i = 0; i < specs.size(); ++i) list.push_back(song_entry(static_cast<int>(i), specs[i]));
        std::ofstream(m_dir / "catalogue" / catalogue::k_songs_file) << list.dump();
    }
    // The record's song entries as a first run builds them from the catalogue, with `changes` laid over
    // entry i (a liked song, earned stars, a locked song unlocked).
    nlohmann::json song_records(const std::vector<nlohmann::json>& changes) const {
        nlohmann::json list = nlohmann::json::array();
        for (std::size_t i = 0; i < m_specs.size(); ++i) {
            nlohmann::json e = {{"id", static_cast<int>(i)},
                                {"nameSong", "Song " + std::to_string(i)},
                                {"unlock", m_specs[i].unlock.empty()},
                                {"typersong", m_specs[i].genre}};
            if (i < changes.size() && changes[i].is_object()) e.update(changes[i]);
            list.push_back(e);
        }
        return list;
    }
    // The game's own song catalogue instead of the test's (before start()).
    void shipped_songs() {
        std::filesystem::copy_file(catalogue::catalogue_path() + "/" + catalogue::k_songs_file,
                                   m_dir / "catalogue" / catalogue::k_songs_file,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    // A ball catalogue of this test (before start()).
    void balls(const nlohmann::json& list) { std::ofstream(m_dir / "catalogue" / catalogue::k_balls_file) << list.dump(); }
    // A stored record (before start()): the keys given, the rest as a new player's.
    void stored_record(const nlohmann::json& record) {
        engine::Prefs store(data_dir());
        store.set_string(database::k_record_key, record.dump());
        store.save();
    }
    // The player's own songs (before start()): entry i borrows demo song i's files, with its stored progress
    // (an object of "star", "score", "like", or null for none).
    void own_songs(const std::vector<std::pair<std::string, nlohmann::json>>& titles_and_progress) {
        nlohmann::json list = nlohmann::json::array();
        nlohmann::json progress = nlohmann::json::object();
        for (std::size_t i = 0; i < titles_and_progress.size(); ++i) {
            const std::string hash = "hash" + std::to_string(i);
            list.push_back({{"hash", hash}, {"Nameid", k_demo[i % k_demo.size()]}, {"title", titles_and_progress[i].first},
                            {"artist", ""}, {"seconds", 60.0}, {"tempo_bpm", 120.0}, {"beats", 100}});
            if (titles_and_progress[i].second.is_object()) progress[hash] = titles_and_progress[i].second;
        }
        std::filesystem::create_directories(data_dir() / "songs");
        std::ofstream(data_dir() / "songs" / "mysongs.json") << list.dump();
        engine::Prefs store(data_dir());
        store.set_string("mysongs", progress.dump());
        store.save();
    }
    // The record as the prefs file holds it now.
    nlohmann::json saved_record() {
        engine::Prefs reread(data_dir());
        return nlohmann::json::parse(reread.get_string(database::k_record_key));
    }

    // The app starts (the splash goes on to the menu at once); the rows fill themselves in and the menu music
// loads in the next frame.
    void start() {
        catalogue::set_catalogue_path((m_dir / "catalogue").string());
        m_backend = std::make_unique<engine::HeadlessBackend>();
        AppOptions options;
        options.data_dir = data_dir().string();
        // The start-up interstitial fails at once, so the splash goes straight on and no ad covers the menu.
        options.ads = false;
        m_app = std::make_unique<GameApp>(options);
        m_services = std::make_unique<HeadlessServices>(world(), *m_app);
        m_app->start(world());
        ASSERT_TRUE(m_backend->step_until([] { return ControllMenu::Instance.get() != nullptr; }, 20))
            << "the splash did not go on to the menu";
        step(2);
    }
    // The app quits (the record is saved).
    void quit() {
        if (m_app) m_app->quit(world());
        m_services.reset();
        m_app.reset();
        m_backend.reset();
    }

    std::filesystem::path data_dir() const { return m_dir / "data"; }
    engine::HeadlessBackend& hb() { return *m_backend; }
    engine::World& world() { return m_backend->world(); }
    ControllMenu& menu() { return *ControllMenu::Instance; }
    DataConfig& record() { return database::Instance->dataConfig; }
    void step(int frames = 1) { m_backend->step(frames); }
    void step_seconds(float seconds) { step(static_cast<int>(seconds * 50.0f + 0.5f)); }

    // A real tap (down, then up the next frame) on the middle of a shown element; fails the test when a tap
    // there would not press that element's button.
    void tap(engine::SceneObject* o) {
        ASSERT_NE(o, nullptr);
        ASSERT_TRUE(o->active_in_hierarchy()) << o->name() << " is not shown";
        const glm::vec2 at = engine::UiEvents::screen_center_of(*o);
        engine::Button* b = world().ui_events().find_button_at(at);
        ASSERT_NE(b, nullptr) << "nothing to tap on " << o->name();
        ASSERT_EQ(b->object(), o) << "a tap on " << o->name() << " presses " << b->object()->name();
        hb().tap(at);
    }
    void tap(const std::string& path_under_menu) { tap(menu().object()->find_path(path_under_menu)); }
    void tap_tab(const std::string& caption) { tap(menu().MenuBt->find_path("tabs/tab_" + caption)); }

    // The rows under a list container, in order.
    std::vector<thanhSong*> rows(engine::SceneObject* content) {
        std::vector<thanhSong*> out;
        for (auto& child : content->children())
            if (auto* r = child->get_component<thanhSong>(); r && !child->is_destroy_pending()) out.push_back(r);
        return out;
    }
    std::vector<int> indexes(engine::SceneObject* content) {
        std::vector<int> out;
        for (thanhSong* r : rows(content)) out.push_back(r->indexSong);
        return out;
    }
    thanhSong* row(engine::SceneObject* content, int index) {
        for (thanhSong* r : rows(content))
            if (r->indexSong == index) return r;
        return nullptr;
    }
    static bool shown(const engine::SceneObject* o) { return o && o->active_in_hierarchy(); }
    static bool shown(const engine::Component* c) { return c && c->object()->active_in_hierarchy(); }
    std::string message() { return shown(menu().panelOutOF) ? menu().txtoutof->text() : std::string(); }
    // The name of the clip in the menu music player ("" when none).
    std::string music() {
        const auto& clip = menu().audioBG->clip();
        return clip ? clip->name() : std::string();
    }

private:
    std::vector<SongSpec> m_specs;
    std::filesystem::path m_dir;
    std::unique_ptr<engine::HeadlessBackend> m_backend;
    std::unique_ptr<GameApp> m_app;
    std::unique_ptr<HeadlessServices> m_services;  // the simulated services library, answering at once
};

}  // namespace menu_test
