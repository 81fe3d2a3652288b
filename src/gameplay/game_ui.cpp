// The play screen's interface: score, progress bar, tap-to-start, the revival offer, the rating prompt.
#include "gameplay/game_ui.h"

#include <algorithm>
#include <string>

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/io/log.h"
#include "engine/render/animator.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "gameplay/game_manager.h"
#include "ingame_ui/rate_game.h"
#include "menu/controll_menu.h"
#include "sdk/api/interstitial_ad_control.h"

namespace {

constexpr const char* k_rewarded_placement = "rewardedVideo";
constexpr float k_revival_seconds = 5.0f;
// The decline button appears once this much of the ring is left, 2 seconds after the offer opened.
constexpr float k_decline_shown_below = 3.0f;

void show(engine::SceneObject* object, bool shown) {
    if (object) object->set_active(shown);
}

void show_text(engine::Text* text, const std::string& value) {
    if (text) text->set_text(value);
}

}  // namespace

void Game_UI::on_create() { revival = false; }

void Game_UI::on_enable() {
    Score = 0;
    show_text(txtScore_curent, "0");
    // The play area is shown for a new song: whatever revival was pending belongs to a run that is over.
    revival = false;
}

void Game_UI::on_start() { world().time.time_scale = 1.0f; }

void Game_UI::SetTextScore() {
    if (anim_score) anim_score->play("txt_scoregplay");
    Score += 5;
    show_text(txtScore_curent, std::to_string(Score));
}

void Game_UI::reset_barstar() {
    count_barstar = 0.0f;
    if (bar_star) bar_star->fill_amount = 0.0f;
    for (engine::Image* mark : list_Starbar)
        if (mark) mark->object()->set_active(false);
}

void Game_UI::btn_tapStart() {
    Game_Manager* manager = Game_Manager::Instance();
    if (!manager) return;
    // Until the beat map and the audio are both in, there is no track to hop on: the panel stays up and
    // the tap is ignored.
    if (!manager->IsSongReady()) return;
    show(pn_taptostart, false);
    if (revival) {
        // The revived run resumes now; a later start tap (after a restart or a new song) starts afresh.
        revival = false;
        manager->Continue_Playing();
    } else {
        manager->ReadyGame();
    }
    stop_all_routines();
}

void Game_UI::Show_Revival() {
    time_countdown = 5;
    show_text(txt_countdown, "5");
    show(pn_revival, true);
    if (img_revival) img_revival->fill_amount = 1.0f;
    // A second fall in the same run starts both countdowns over.
    stop_routine("CountDown");
    stop_routine("time_CountDown");
    start_routine(CountDown(), "CountDown");
    start_routine(time_CountDown(), "time_CountDown");
    show(btn_norevival, false);
}

engine::Routine Game_UI::CountDown() {
    // Summed in double and read with the clock's tolerance: frame times are floats (0.02f is a hair under
    // 0.02), so a float sum would show the decline button, and empty the ring, a frame late.
    double remaining = k_revival_seconds;
    if (img_revival) img_revival->fill_amount = 1.0f;
    while (remaining > 0.0) {
        co_await engine::wait_frame();
        remaining -= static_cast<double>(world().time.delta_time);
        if (remaining <= engine::k_time_epsilon) remaining = 0.0;
        if (img_revival)
            img_revival->fill_amount = std::clamp(static_cast<float>(remaining) / k_revival_seconds, 0.0f, 1.0f);
        if (remaining <= k_decline_shown_below + engine::k_time_epsilon) show(btn_norevival, true);
    }
}

engine::Routine Game_UI::time_CountDown() {
    while (true) {
        co_await engine::wait_seconds(1.0f);
        if (time_countdown <= 0) co_return;
        --time_countdown;
        show_text(txt_countdown, std::to_string(time_countdown));
    }
}

void Game_UI::BTn_Revival() {
    engine::RewardedAds& ads = engine::rewarded_ads();
    if (!ads.is_ready(k_rewarded_placement)) return;
    engine::Handle<Game_UI> self(this);
    ads.show(k_rewarded_placement, [self](engine::RewardedResult result) {
        if (Game_UI* ui = self.get()) ui->HandleShowResult(result);
    });
}

void Game_UI::HandleShowResult(engine::RewardedResult /*result*/) {
    // Finished, skipped and failed videos all revive.
    stop_routine("CountDown");
    stop_routine("time_CountDown");
    show(pn_revival, false);
    if (Game_Manager* manager = Game_Manager::Instance()) manager->Init_Revival();
}

void Game_UI::No_revival() {
    Game_Manager* manager = Game_Manager::Instance();
    if (manager && manager->interAdControl) manager->interAdControl->showAds("game_over");
    show(pn_revival, false);
    show(pn_endgame, true);
    if (!manager) return;
    manager->Active_ChildBall(false);
    if (manager->diamond) manager->diamond->set_active(false);
    if (manager->star) manager->star->set_active(false);
}

void Game_UI::Back_menu() {
    Game_Manager* manager = Game_Manager::Instance();
    if (manager && manager->GamePlay) manager->GamePlay->set_active(false);
    if (ControllMenu::Instance) {
        ControllMenu::Instance->object()->set_active(true);
    } else {
        engine::log::error("Game_UI: no menu to go back to");
    }
    show(pn_endgame, false);
}

void Game_UI::Restart() {
    Game_Manager* manager = Game_Manager::Instance();
    if (manager && manager->interAdControl) manager->interAdControl->loadAds("game_over");
    show(pn_endgame, false);
    // A restart is a fresh run whatever happened in the last one.
    revival = false;
    if (manager) manager->Restar_GamePlay();
    Score = 0;
    show_text(txtScore_curent, "0");
}

void Game_UI::Btn_rate() { show(pn_rate, true); }

void Game_UI::click_1star() { show_rating(1); }
void Game_UI::click_2start() { show_rating(2); }
void Game_UI::click_3start() { show_rating(3); }
void Game_UI::click_4star() { show_rating(4); }
void Game_UI::click_5star() { show_rating(5); }

void Game_UI::show_rating(int stars) {
    engine::SceneObject* highlights[] = {star1, star2, star3, star4, star5};
    for (int i = 0; i < stars; ++i) show(highlights[i], true);
    // Only players who liked the game are sent to the store page.
    if (stars >= 4) rate_game();
    stop_routine("time_thank");
    start_routine(time_thank(), "time_thank");
}

engine::Routine Game_UI::time_thank() {
    show(pn_rate, false);
    show(pn_thank, true);
    co_await engine::wait_seconds(1.5f);
    show(pn_thank, false);
    Active_false();
}

void Game_UI::Active_false() {
    for (engine::SceneObject* highlight : {star1, star2, star3, star4, star5}) show(highlight, false);
}
