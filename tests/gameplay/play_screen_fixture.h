// Test fixture for the play screen: the real "GamePlay" scene on the headless backend, the real catalogue
// and demo songs (or a beat map of the test's own beside a demo song's audio), the player data holder, and a
// steering finger that keeps the ball over the next tile through real touches.
#pragma once

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gameplay/ball_controll.h"
#include "data/catalogue.h"
#include "data/database.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_player.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/headless/headless_backend.h"
#include "engine/io/asset_loader.h"
#include "engine/io/prefs.h"
#include "engine/io/test_files.h"
#include "engine/render/camera.h"
#include "engine/ui/ui_rect.h"
#include "data/beat_map.h"
#include "gameplay/game_manager.h"
#include "gameplay/game_ui.h"
#include "scenes/gameplay_scene.h"
#include "sdk/sdk_settings.h"
#include "scenes/scenes.h"

namespace play_screen {

// Song 0 of the catalogue; a test's own beat map takes its name, so the holder finds it without a catalogue
// of the test's own.
inline constexpr int k_song = 0;

class PlayScreen : public ::testing::Test {
protected:
    void SetUp() override {
        // The services library is not on this machine: ads go to the logging-only clients.
        m_client_kind = SDK::settings().client_kind;
        SDK::settings().client_kind = SDK::ClientKind::Logging;
    }
    void TearDown() override {
        m_backend.reset();
        SDK::settings().client_kind = m_client_kind;
        engine::set_streaming_assets_path("");
    }

    // A beat map of the test's own, read in place of song 0's, with song 0's real audio (or silence of the
    // map's length when the map outlasts that audio: a beat after the audio's end fails the load).
    void use_beat_map(const std::string& text) {
        const std::filesystem::path dir = m_dir.path();
        const std::string nameid = nameid_of(k_song);
        test_files::write_file(dir / (nameid + ".txt"), text);
        const BeatMap map = parse_beat_map(text, nameid);
        const std::string real_audio = std::string(TUMBLEROO_ASSETS_DIR) + "/songs/" + nameid + ".mp3";
        auto clip = engine::AudioClip::open_mp3(real_audio);
        std::error_code ec;
        std::filesystem::remove(dir / (nameid + ".mp3"), ec);
        if (map.ok() && clip && map.times.back() > clip->length_seconds()) {
            test_files::write_silent_mp3(dir / (nameid + ".mp3"), map.times.back() + 1.0);
        } else {
            std::filesystem::create_symlink(real_audio, dir / (nameid + ".mp3"), ec);
        }
        engine::set_streaming_assets_path(dir.string());
    }
    // The songs folder of this test only (for files that are missing or broken on purpose).
    std::filesystem::path own_songs_folder() {
        engine::set_streaming_assets_path(m_dir.path().string());
        return m_dir.path();
    }

    // Starts the app with the player data and loads "GamePlay"; the song's loads finish in the next frame.
    void open_play_screen(int song = k_song) {
        m_backend.reset();  // the last app run ends before the next one starts
        m_backend = std::make_unique<engine::HeadlessBackend>();
        engine::World& w = world();
        w.create_scene("Start");
        auto* data = w.create_object("database")->add_component<database>();
        data->dataConfig.lastSongPlay = song;
        register_scenes(w);
        w.load_scene_now(k_gameplay_scene);
        hb().step();
    }

    engine::HeadlessBackend& hb() { return *m_backend; }
    engine::World& world() { return m_backend->world(); }
    Game_Manager& manager() { return *Game_Manager::Instance(); }
    Ball_Controll& ball() { return *Ball_Controll::Instance(); }
    Game_UI& ui() { return *Game_UI::Instance(); }
    glm::vec3 ball_position() { return ball().object()->world_position(); }
    float song_time() { return static_cast<float>(manager().audio->time()); }
    int beats() { return static_cast<int>(manager().nodes.size()); }
    int tiles_placed() {
        int n = 0;
        for (const Node& node : manager().nodes) n += node.hop ? 1 : 0;
        return n;
    }
    engine::SceneObject* find(const std::string& path) { return world().find_path(path); }

    static std::string nameid_of(int song) {
        static const std::vector<std::string> names = [] {
            std::vector<std::string> out;
            for (const auto& s : catalogue_songs()) out.push_back(s.Nameid);
            return out;
        }();
        return names.at(static_cast<std::size_t>(song));
    }
    static std::vector<baseSong> catalogue_songs();

    // A real tap on the middle of a UI element of the play screen's canvas ("pn_taptostart",
    // "pn_revival/btn_revival", ...); two frames.
    void tap_ui(const std::string& path) {
        engine::SceneObject* element = find("GamePlay/Canvas_GamePlay/" + path);
        ASSERT_NE(element, nullptr) << path;
        ASSERT_TRUE(element->active_in_hierarchy()) << path << " is not shown";
        auto* rect = element->get_component<engine::UiRect>();
        ASSERT_NE(rect, nullptr) << path;
        hb().tap(rect->screen_rect().center());
    }
    // The start tap on the tap-to-start panel.
    void tap_start() { tap_ui("pn_taptostart"); }
    bool shown(const std::string& path) {
        engine::SceneObject* o = find("GamePlay/Canvas_GamePlay/" + path);
        return o && o->active_in_hierarchy();
    }

    // Screen x (pixels) of a world x on the steering plane, and back: the camera maps them linearly.
    float world_x_at(float px) {
        return engine::Camera::main()->screen_to_world_point(glm::vec3(px, 0.0f, 10.0f)).x;
    }
    float pixels_for(float world_x) {
        const float w = static_cast<float>(world().screen.width);
        const float a = world_x_at(0.0f), b = world_x_at(w);
        return (world_x - a) / (b - a) * w;
    }

    // The steering finger: down at the screen's middle; then each frame it moves to where the ball's target
    // lies over the tile the ball is flying to (or, for the tile numbered `miss`, well beside it).
    struct Finger {
        bool down = false;
        float px = 0.0f;
    };
    void finger_down() {
        m_finger.px = static_cast<float>(world().screen.width) * 0.5f;
        hb().finger_down({m_finger.px, 300.0f});
        m_finger.down = true;
        hb().step();
        m_offset = ball().OffsetR;
    }
    void finger_up() {
        if (!m_finger.down) return;
        hb().finger_up({m_finger.px, 300.0f});
        m_finger.down = false;
        hb().step();
    }
    // The node the ball is on its way to.
    int target_node() { return ball().isJump ? ball().countHop : ball().countHop - 1; }
    void steer_step(std::optional<int> miss = std::nullopt) {
        const int target = target_node();
        const auto& xs = manager().list_posx_revival;
        if (m_finger.down && target >= 0 && target < static_cast<int>(xs.size())) {
            float goal = xs[static_cast<std::size_t>(target)];
            if (miss && *miss == target) goal += goal > 0.0f ? -1.1f : 1.1f;
            // The ball closes a share f of the gap to the finger's target in each frame the finger moves
            // (and none while it rests): aim past the goal by just enough to arrive in one move.
            const float x = ball().Tranf->local_position().x;
            const float f = std::clamp(world().time.delta_time * 30.0f, 0.0f, 1.0f);
            const float aim = f > 0.0f ? x + (goal - x) / f : goal;
            const float width = static_cast<float>(world().screen.width);
            const float px = std::clamp(pixels_for((aim - m_offset) / ball().Senstivity), 0.0f, width);
            if (std::abs(px - m_finger.px) > 0.01f) {
                m_finger.px = px;
                hb().finger_move({px, 300.0f});
            }
        }
        hb().step();
    }
    // Steers frame by frame until `done` holds; false when max_frames passed first.
    template <class Pred>
    bool steer_until(Pred done, int max_frames, std::optional<int> miss = std::nullopt) {
        for (int i = 0; i < max_frames; ++i) {
            if (done()) return true;
            steer_step(miss);
        }
        return done();
    }

    test_files::LogCapture m_log;

private:
    test_files::ScratchDir m_dir;
    engine::Prefs m_store;  // memory only: these tests never write the player's file
    engine::ScopedPrefs m_prefs_scope{m_store};
    std::unique_ptr<engine::HeadlessBackend> m_backend;
    Finger m_finger;
    float m_offset = 0.0f;
    SDK::ClientKind m_client_kind = SDK::ClientKind::Android;
};

inline std::vector<baseSong> PlayScreen::catalogue_songs() {
    return catalogue::read_songs(catalogue::catalogue_path() + "/" + catalogue::k_songs_file);
}

// Beat times as a beat map's text, one per line.
inline std::string beat_map_text(const std::vector<float>& times) {
    std::string text;
    for (float t : times) text += std::to_string(t) + "\n";
    return text;
}

// count beats, the first at `first`, `gap` seconds apart.
inline std::vector<float> even_beats(int count, float first, float gap) {
    std::vector<float> out;
    for (int i = 0; i < count; ++i) out.push_back(first + gap * static_cast<float>(i));
    return out;
}

}  // namespace play_screen
