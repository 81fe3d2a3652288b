// The results panel: fills it, books the run into the player record, counts the score up, awards stars.
#pragma once

#include "engine/core/routine.h"
#include "engine/platform/rewarded_ads.h"
#include "common/singleton.h"

namespace engine {
class SceneObject;
class Animator;
class AudioPlayer;
class Text;
}  // namespace engine

// Widget fields point into the results panel this component sits on, so they live as long as it does.
class EndGame_Manager : public Singleton<EndGame_Manager> {
public:
    engine::Text* txt_namesong = nullptr;
    engine::Text* Score_cur = nullptr;
    engine::Text* txt_hscore = nullptr;
    engine::Text* txt_dimondgp = nullptr;
    engine::Text* txt_dimond = nullptr;
    engine::SceneObject* star1 = nullptr;
    engine::SceneObject* star2 = nullptr;
    engine::SceneObject* star3 = nullptr;
    engine::SceneObject* btnx2dimond = nullptr;
    engine::AudioPlayer* audio_score = nullptr;
    engine::Animator* star_endgame = nullptr;
    int score = 0;

    // The panel is shown: Load().
    void on_enable() override;

    void Load();
    engine::Routine PlusScore(float time);
    void CountScore();
    void ShowStar();
    void BTn_x2dimond();
    void HandleShowResult(engine::RewardedResult result);
};
