// The play screen's interface: score, progress bar, tap-to-start, the revival offer, the rating prompt.
#pragma once

#include <vector>

#include "engine/core/routine.h"
#include "engine/platform/rewarded_ads.h"
#include "common/singleton.h"

namespace engine {
class SceneObject;
class Animator;
class Image;
class Text;
}  // namespace engine

// Every widget field points into the UI canvas that this component sits on (build_ingame_ui wires
// them), so they live exactly as long as it does.
class Game_UI : public Singleton<Game_UI> {
public:
    engine::SceneObject* pn_taptostart = nullptr;
    engine::SceneObject* pn_revival = nullptr;
    engine::SceneObject* pn_endgame = nullptr;
    int Score = 0;
    // The next start tap resumes a revived run instead of starting a new one.
    bool revival = false;
    engine::Animator* anim_score = nullptr;
    engine::Image* bar_star = nullptr;
    std::vector<engine::Image*> list_Starbar;
    float count_barstar = 0.0f;
    engine::SceneObject* btn_norevival = nullptr;
    engine::Image* img_revival = nullptr;
    engine::Text* txt_countdown = nullptr;
    engine::Text* txtScore_curent = nullptr;
    engine::SceneObject* star1 = nullptr;
    engine::SceneObject* star2 = nullptr;
    engine::SceneObject* star3 = nullptr;
    engine::SceneObject* star4 = nullptr;
    engine::SceneObject* star5 = nullptr;
    engine::SceneObject* pn_thank = nullptr;
    engine::SceneObject* pn_rate = nullptr;
    int time_countdown = 0;

    void on_create() override;
    void on_enable() override;
    void on_start() override;

    // Adds the landing score of 5 and shows it.
    void SetTextScore();
    // Empties the progress bar and hides its star marks.
    void reset_barstar();
    void btn_tapStart();
    void Show_Revival();
    void BTn_Revival();
    void HandleShowResult(engine::RewardedResult result);
    void No_revival();
    void Back_menu();
    void Restart();
    engine::Routine CountDown();
    engine::Routine time_CountDown();

    // Rating prompt.
    void Btn_rate();
    void click_1star();
    void click_2start();
    void click_3start();
    void click_4star();
    void click_5star();
    engine::Routine time_thank();
    void Active_false();

private:
    void show_rating(int stars);
};
