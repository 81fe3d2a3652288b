// The play screen's manager: one run of one song, its beats, track, state, revival and song playback.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/handle.h"
#include "engine/core/routine.h"
#include "gameplay/game_state.h"
#include "gameplay/node.h"
#include "common/singleton.h"

namespace engine {
class AudioPlayer;
class SceneObject;
class SpriteRenderer;
class MeshRenderer;
class Sprite;
class Material;
}  // namespace engine

namespace SDK::Api {
class InterstitialAdControl;
}

class Ball_Controll;
struct baseSong;
struct GamePlayAuthoring;

class Game_Manager : public Singleton<Game_Manager> {
public:
    // Authored scene references (bg, GamePlay, ball, ...) point into the GamePlay scene, which the manager
    // is part of: they live as long as it does.
    engine::SpriteRenderer* bg = nullptr;
    std::vector<std::shared_ptr<engine::Sprite>> sp_bg;      // background pictures by colour scheme, 0..3
    int count_bg = 0;                                        // current colour scheme, 0..3
    std::vector<std::shared_ptr<engine::Material>> materials;  // tile materials by colour scheme, 0..3

private:
    engine::MeshRenderer* firts_tile1 = nullptr;
    engine::MeshRenderer* firts_tile2 = nullptr;
    std::array<int, 3> count_nextbg{};

public:
    engine::SceneObject* GamePlay = nullptr;  // root of the play area; placed tiles become its children
    GameState gamestate = GameState::Ready;
    int speednode = 0;  // world units of z per second of song time
    std::vector<Node> nodes;
    engine::AudioPlayer* audio = nullptr;  // on the manager's own object
    Ball_Controll* ball = nullptr;
    std::vector<float> list_posx_revival;  // x offset of every tile placed in this run; entry k is tile k
    engine::Handle<engine::SceneObject> hopFinish;
    std::array<int, 4> dimond_map{};
    std::array<int, 3> star_map{};
    engine::Handle<engine::SceneObject> diamond;  // the diamond placed most recently
    engine::Handle<engine::SceneObject> star;     // the star placed most recently
    int count_dimond = 0;
    int count_star = 0;

private:
    engine::SceneObject* Node_Template = nullptr;
    engine::SceneObject* Node_Finish = nullptr;
    engine::SceneObject* Star_Template = nullptr;
    engine::SceneObject* dimond_Template = nullptr;
    engine::SceneObject* first_note = nullptr;
    glm::vec3 pos_curent{0.0f};
    int node_cr = 0;
    float delayAudio = 0.0f;
    glm::vec3 cachePosBall{0.0f};
    engine::Handle<engine::SceneObject> _pos;
    glm::vec3 pos_star{0.0f};
    glm::vec3 pos_dimond{0.0f};

public:
    // Made at creation; the manager is its only owner.
    std::shared_ptr<SDK::Api::InterstitialAdControl> interAdControl;

    // Lifecycle.
    void on_create() override;
    void on_enable() override;
    void on_update() override;

    // Run flow.
    void ReadyGame();
    void Continue_Playing();
    void Restar_GamePlay();
    void Init_Revival();
    void Reset_Map();
    void PlaySound();
    void StopSong();
    void Active_ChildBall(bool active);

    // True once both the beat map and the song's audio of the current load have arrived and the track is
    // built. The start tap must wait for it: before that there is no track (or the previous song's) and no
    // clip to play. Stays false after a failed load (a beat map longer than its audio included).
    bool IsSongReady() const { return m_map_ready && m_audio_ready && !m_load_failed; }
    // True when the current load failed (beat map or audio); the run cannot start.
    bool IsSongLoadFailed() const { return m_load_failed; }

    // Beat map and song loading.
    void ReadFileToArray();
    void ReadSong();
    engine::Routine ReadTextFile(std::string name);
    engine::Routine ReadSoundFile(std::string name);

    // Track builder.
    void Init_nodeFirst();
    void Init_Postar();
    void Init_Posdimond();
    void Init_posnextBG();
    void Init_node();
    void RanRom_FirtBG();
    void Next_BG();

private:
    friend struct GamePlayAuthoring;

    // The catalogue entry of the song to play, or null (with an error line) when there is none.
    const baseSong* song_to_play() const;
    void song_load_failed(const std::string& reason);
    // Once both halves of a load have arrived: a beat after the end of the audio fails the load.
    void check_map_fits_audio();
    void show_background(int scheme);

    bool m_map_ready = false;
    bool m_audio_ready = false;
    bool m_load_failed = false;
    // The loaded map's file name and last beat, for the audio-length check.
    std::string m_map_file;
    int m_map_last_line = 0;
};
