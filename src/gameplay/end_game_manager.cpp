// The results panel: fills it, books the run into the player record, counts the score up, awards stars.
#include "gameplay/end_game_manager.h"

#include <string>

#include "data/counts.h"
#include "data/database.h"
#include "engine/audio/audio_player.h"
#include "engine/core/scene_object.h"
#include "engine/io/log.h"
#include "engine/render/animator.h"
#include "engine/ui/text.h"
#include "gameplay/game_manager.h"
#include "gameplay/game_ui.h"

namespace {

// Settles a finished run whenever the results panel is enabled. Load credits the run's diamonds
// and stores its score if that at least equals the old best, while a routine counts the displayed
// score up from zero. Only when that count ends does ShowStar book the stars and play their
// animation. A rewarded ad can later pay the same diamonds again. The run's figures are read from
// Game_UI and Game_Manager at each stage, so they must not be reset before the panel is done.
constexpr const char* k_rewarded_placement = "rewardedVideo";

void show_text(engine::Text* text, const std::string& value) {
    if (text) text->set_text(value);
}

// The record of the song just played, or null (with an error line) when the holder or the entry is missing.
DataSongBase* played_song_record() {
    database* db = database::Instance.get();
    if (!db) {
        engine::log::error("EndGame_Manager: no player record; the run is not booked");
        return nullptr;
    }
    DataSongBase* record = db->find_song_record(db->dataConfig.lastSongPlay);
    if (!record)
        engine::log::error("EndGame_Manager: no record for song " + std::to_string(db->dataConfig.lastSongPlay));
    return record;
}

int run_score() {
    Game_UI* ui = Game_UI::Instance();
    return ui ? ui->Score : 0;
}

}  // namespace

void EndGame_Manager::on_enable() { Load(); }

void EndGame_Manager::Load() {
    score = 0;
    Game_Manager* manager = Game_Manager::Instance();
    // Init_Revival looks offsets up by tile number, so entries left from this run would put the
    // ball at the wrong x in the next.
    if (manager) manager->list_posx_revival.clear();
    const int gained = manager ? manager->count_dimond : 0;

    database* db = database::Instance.get();
    const baseSong* song = db ? db->find_song(db->dataConfig.lastSongPlay) : nullptr;
    show_text(txt_namesong, song ? song->nameSong : std::string());
    show_text(txt_dimondgp, "+ " + std::to_string(gained));

    if (audio_score && audio_score->clip()) audio_score->play();
    start_routine(PlusScore(0.01f), "PlusScore");

    const int run = run_score();
    if (DataSongBase* record = played_song_record()) {
        const int best = record->score;
        // A tie takes the other branch: a run of 300 against a best of 300 shows " Best".
        if (run < best) {
            show_text(txt_hscore, " " + std::to_string(best));
        } else {
            show_text(txt_hscore, " Best");
            record->score = run;
        }
    }
    if (db) {
        db->dataConfig.diamond = saturating_add(db->dataConfig.diamond, gained);
        show_text(txt_dimond, std::to_string(db->dataConfig.diamond));
    }
    if (btnx2dimond) btnx2dimond->set_active(true);
}

// Adds one step per call and restarts itself until the target is reached, with smaller steps as
// the gap closes. A run of 520 takes one step of 20, forty of 10, nineteen of 5 and five of 1.
engine::Routine EndGame_Manager::PlusScore(float time) {
    const int target = run_score();
    const int d = target - score;
    int increment;
    if (d > 500) {
        increment = 20;
    } else if (d > 100) {
        increment = 10;
    } else if (d > 9) {
        increment = target <= 0 ? 0 : 5;
    } else {
        // A run of 0 adds nothing, waits once and goes on to the stars.
        increment = target <= 0 ? 0 : 1;
        // The longer wait is passed to the next call, so the slowdown builds up: 0.012, 0.014,
        // 0.016 seconds.
        time += 0.002f;
    }
    co_await engine::wait_seconds(time);
    score += increment;
    show_text(Score_cur, std::to_string(score));
    if (score < target) {
        start_routine(PlusScore(time), "PlusScore");
    } else {
        if (audio_score) audio_score->stop();
        ShowStar();
    }
}

void EndGame_Manager::CountScore() { start_routine(PlusScore(0.01f), "PlusScore"); }

void EndGame_Manager::ShowStar() {
    for (engine::SceneObject* award : {star1, star2, star3})
        if (award) award->set_active(false);
    Game_Manager* manager = Game_Manager::Instance();
    const int stars = manager ? manager->count_star : 0;
    // Only a better result is booked, so a replay with fewer stars keeps the old count. A non-null
    // record also means the database exists, hence the unchecked access below.
    if (DataSongBase* record = played_song_record(); record && record->star < stars) {
        // Through the holder, so the menu's star total stays the sum of every song's best.
        database::Instance->checkStar(stars);
    }
    if (!star_endgame) return;
    switch (stars) {
        case 0: star_endgame->play("star0"); break;
        case 1: star_endgame->play("star1_endgame"); break;
        case 2: star_endgame->play("star2_endgame"); break;
        case 3: star_endgame->play("star3_endgame"); break;
        default: break;
    }
}

void EndGame_Manager::BTn_x2dimond() {
    engine::RewardedAds& ads = engine::rewarded_ads();
    if (!ads.is_ready(k_rewarded_placement)) return;
    // The result arrives through a callback, possibly after this panel is gone, so the callback
    // holds a handle and tests it.
    engine::Handle<EndGame_Manager> self(this);
    ads.show(k_rewarded_placement, [self](engine::RewardedResult result) {
        if (EndGame_Manager* results = self.get()) results->HandleShowResult(result);
    });
}

void EndGame_Manager::HandleShowResult(engine::RewardedResult /*result*/) {
    // Every result pays, once per run: the button goes away after it has paid and Load shows it again.
    if (!btnx2dimond || !btnx2dimond->active_self()) return;
    btnx2dimond->set_active(false);
    database* db = database::Instance.get();
    Game_Manager* manager = Game_Manager::Instance();
    if (!db || !manager) return;
    // Load has already credited this amount once, so a run with 7 diamonds ends up paying 14.
    db->dataConfig.diamond = saturating_add(db->dataConfig.diamond, manager->count_dimond);
    show_text(txt_dimond, std::to_string(db->dataConfig.diamond));
}
