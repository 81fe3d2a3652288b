// Test fixture for the player data: a scratch prefs store and catalogue folder, and holders on real objects.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/catalogue.h"
#include "data/data.h"
#include "data/database.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/headless/headless_backend.h"
#include "engine/io/json.h"
#include "engine/io/prefs.h"
#include "engine/io/test_files.h"

namespace data_record {

// Three songs with the three unlock kinds and three balls with the three lock types, as an author writes them.
inline constexpr const char* k_songs_text = R"([
  {"nameSong": "Porch Light", "nameBand": "The Ramblers", "id": 0, "typeUnlock": "", "priceUnlock": 0, "star": 0,
   "score": 0, "imgCD": "pictures/discs/a.png", "typeNew": "", "like": false, "Nameid": "porchlight", "typerSong": "US"},
  {"nameSong": "Neon Tide", "nameBand": "Volt", "id": 1, "typeUnlock": "diamond", "priceUnlock": 20, "star": 0,
   "score": 0, "imgCD": "pictures/discs/b.png", "typeNew": "new", "like": false, "Nameid": "neontide", "typerSong": "EDM"},
  {"nameSong": "Lotus Rain", "nameBand": "Thu Hà", "id": 2, "typeUnlock": "ads", "priceUnlock": 0, "star": 0,
   "score": 0, "imgCD": "pictures/discs/c.png", "typeNew": "", "like": false, "Nameid": "lotusrain", "typerSong": "VPOP"}
])";

inline constexpr const char* k_balls_text = R"([
  {"nameCharacter": "Pebble", "charIndex": 0, "price": 0, "lockType": 0, "Spcharacter": "pictures/balls/pebble.png"},
  {"nameCharacter": "Comet", "charIndex": 1, "price": 0, "lockType": 1, "Spcharacter": "pictures/balls/comet.png"},
  {"nameCharacter": "Ruby", "charIndex": 2, "price": 50, "lockType": 2, "Spcharacter": "pictures/balls/ruby.png"}
])";

// True when one of the log lines holds `part`.
inline bool any_line_has(const std::vector<std::string>& lines, const std::string& part) {
    for (const auto& l : lines)
        if (l.find(part) != std::string::npos) return true;
    return false;
}

inline std::vector<baseSong> numbered_songs(int count) {
    std::vector<baseSong> songs;
    for (int i = 0; i < count; ++i) {
        baseSong s;
        s.nameSong = "Song " + std::to_string(i);
        s.id = i;
        s.typeUnlock = i == 0 ? "" : (i % 2 ? Data::LockByGem : Data::LockByads);
        s.priceUnlock = i % 2 ? 10 * i : 0;
        s.Nameid = "song" + std::to_string(i);
        s.typerSong = "KPOP";
        songs.push_back(s);
    }
    return songs;
}

inline std::vector<baseCharacter> numbered_balls(int count) {
    std::vector<baseCharacter> balls;
    for (int i = 0; i < count; ++i) balls.push_back({"Ball " + std::to_string(i), i, 5 * i, i % 3, ""});
    return balls;
}

class DataRecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(catalogue_dir());
        write_catalogues(k_songs_text, k_balls_text);
        catalogue::set_catalogue_path(catalogue_dir().string());
        open_store();
    }

    void TearDown() override {
        m_backend.reset();
        m_prefs_scope.reset();
        m_store.reset();
        catalogue::set_catalogue_path("");
    }

    std::filesystem::path catalogue_dir() const { return m_dir / "catalogue"; }
    std::filesystem::path data_dir() const { return m_dir / "data"; }

    void write_catalogues(const std::string& songs, const std::string& balls) {
        test_files::write_file(catalogue_dir() / catalogue::k_songs_file, songs);
        test_files::write_file(catalogue_dir() / catalogue::k_balls_file, balls);
    }
    void write_catalogues(const std::vector<baseSong>& songs, const std::vector<baseCharacter>& balls) {
        write_catalogues(nlohmann::json(songs).dump(), nlohmann::json(balls).dump());
    }

    // A fresh store read from the data folder, as the app opens it at start.
    engine::Prefs& open_store() {
        m_prefs_scope.reset();
        m_store = std::make_unique<engine::Prefs>(data_dir());
        m_prefs_scope.emplace(*m_store);
        return *m_store;
    }
    engine::Prefs& store() { return *m_store; }

    void store_record(const std::string& text) {
        store().set_string(database::k_record_key, text);
        ASSERT_TRUE(store().save());
    }
    void store_record(const DataConfig& record) { store_record(engine::json::write_record(record)); }

    // A new app run: a new world with the holder on an object of its first scene.
    database& start_app() {
        m_backend.reset();
        m_backend = std::make_unique<engine::HeadlessBackend>();
        engine::World& world = m_backend->world();
        world.create_scene("Splash");
        engine::SceneObject* holder = world.create_object("database");
        return *holder->add_component<database>();
    }
    engine::HeadlessBackend& backend() { return *m_backend; }

    // What a later app start would read from disk.
    std::string record_on_disk() const {
        engine::Prefs reopened(data_dir());
        return reopened.get_string(database::k_record_key);
    }

    test_files::LogCapture m_log;

private:
    test_files::ScratchDir m_dir;
    std::unique_ptr<engine::Prefs> m_store;
    std::optional<engine::ScopedPrefs> m_prefs_scope;  // the store of the test while it runs
    std::unique_ptr<engine::HeadlessBackend> m_backend;
};

}  // namespace data_record
