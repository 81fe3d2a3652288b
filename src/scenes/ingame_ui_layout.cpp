// Builds the play screen's UI canvas: HUD, tap-to-start, revival offer, results, rating prompt.
#include "scenes/ingame_ui_layout.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_output.h"
#include "engine/audio/audio_player.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/io/picture.h"
#include "engine/render/animator.h"
#include "engine/render/color.h"
#include "engine/render/particle_effect.h"
#include "engine/render/sprite.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_build.h"
#include "engine/ui/ui_rect.h"
#include "gameplay/end_game_manager.h"
#include "gameplay/game_ui.h"
#include "gameplay/pause_game.h"
#include "ingame_ui/score.h"
#include "ingame_ui/star_control.h"
#include "ingame_ui/star_endgame.h"
#include "scenes/ui_kit.h"

using engine::Color;
using engine::Image;
using engine::SceneObject;
using engine::Sprite;
using engine::Text;
using engine::UiRect;

namespace {

using namespace ui_kit;

// Scale of a pop that grows past full size and settles: 0 at t = 0, `peak` at 60 % of the way, 1 at the end.
float pop_scale(float t, float duration, float from, float peak) {
    // The clamp holds the scale at 1 once the time is up; the duration must be above zero. An
    // award star (0.3 s, from 0.2, peak 1.25) is at 0.725 after 0.09 s, at 1.25 after 0.18 s and
    // at 1.125 after 0.24 s.
    const float u = std::clamp(t / duration, 0.0f, 1.0f);
    // The rise takes the first 60 % of the time; both pieces give the peak at 0.6, so there is no
    // jump between them.
    if (u < 0.6f) return from + (peak - from) * (u / 0.6f);
    return peak + (1.0f - peak) * ((u - 0.6f) / 0.4f);
}

// The award stars land k_award_gap seconds apart, each popping in over k_award_pop seconds.
constexpr float k_award_gap = 0.35f;
// Shorter than the gap, so each star has settled before the next one appears.
constexpr float k_award_pop = 0.3f;

// The count-up tick: a short bright click repeated every 45 ms while the score counts.
std::shared_ptr<engine::AudioClip> count_up_tick() {
    constexpr int k_rate = 44100;
    // Whole samples in one repeat: 44100 × 45 / 1000 gives 1984. The multiplication has to come
    // first, because 45 / 1000 is 0 in integers.
    constexpr int k_period = k_rate * 45 / 1000;
    // The buffer is exactly one repeat long and starts out silent. Played in a loop, its length
    // alone sets the rhythm of the ticks.
    std::vector<float> samples(static_cast<std::size_t>(k_period), 0.0f);
    // Only the first 12 ms, 529 samples, carry sound; the zeros after them are the pause between
    // clicks.
    for (int i = 0; i < k_rate * 12 / 1000; ++i) {
        const float t = static_cast<float>(i) / k_rate;
        // The sine starts at zero and the decay has brought it to under 1 % of its strength by 12
        // ms, so neither end of the click adds a crack of its own.
        samples[static_cast<std::size_t>(i)] = 0.25f * std::sin(2.0f * 3.14159265f * 1760.0f * t) * std::exp(-t * 400.0f);
    }
    return engine::AudioClip::from_samples("count_up_tick", k_rate, 1, std::move(samples));
}

// The HUD: score at the top centre, the progress bar above it with its three star marks.
void build_hud(Pictures& pictures, SceneObject* canvas, Game_UI& ui) {
    SceneObject* hud = full_screen(canvas, "HUD");

    const glm::vec2 bar_size{400.0f, 18.0f};
    SceneObject* bar_back = element(hud, "bar_back", {0.5f, 1.0f}, {0.0f, -52.0f}, bar_size);
    image(bar_back, pictures.box(bar_size), palette::k_ghost);
    // The gold bar covers the faint one exactly, and its fill amount uncovers it from the left. It
    // starts empty.
    SceneObject* bar = full_screen(bar_back, "bar_star");
    ui.bar_star = image(bar, pictures.box(bar_size), palette::k_gold);
    ui.bar_star->fill_method = engine::FillMethod::Horizontal;
    ui.bar_star->fill_origin = engine::FillOrigin::Left;
    ui.bar_star->fill_amount = 0.0f;

    // The stars lie on the tiles a third, two thirds and all of the way along the track.
    const std::array<float, 3> marks{1.0f / 3.0f, 2.0f / 3.0f, 1.0f};
    for (std::size_t i = 0; i < marks.size(); ++i) {
        // The anchor is a fraction of the bar, so the marks follow its width: on a bar of 400 the
        // first one sits about 133 units from the left end.
        const glm::vec2 at{marks[i], 0.5f};
        SceneObject* slot = element(bar_back, "star_slot" + std::to_string(i), at, {0.0f, 0.0f}, {40.0f, 40.0f});
        // With the pivot in the centre, the middle of the star lies on the mark, not one of its
        // edges.
        slot->get_component<UiRect>()->pivot = {0.5f, 0.5f};
        image(slot, pictures.star, {1.0f, 1.0f, 1.0f, 0.35f});
        // Each mark is a gold star lying hidden over a faint one. Switching it on is all it takes
        // to show the star as reached.
        SceneObject* mark = full_screen(slot, "star_mark" + std::to_string(i));
        Image* gold = image(mark, pictures.star, palette::k_gold);
        mark->set_active(false);
        // Added from left to right, so the index in the list is the star's order along the track.
        ui.list_Starbar.push_back(gold);
    }

    Text* score = label(hud, "txt_score", "0", {0.5f, 1.0f}, {0.0f, -96.0f}, {360.0f, 110.0f}, 88.0f,
                        engine::k_white, true);
    ui.txtScore_curent = score;
    auto* anim = score->object()->add_component<engine::Animator>();
    engine::AnimState pop;
    pop.name = "txt_scoregplay";
    pop.duration = 0.18f;
    // Grows from 1 to 1.3 by about 0.11 s and is back at 1 by 0.18 s. The 0.18 here has to equal
    // the state's duration, or the pop is cut off or ends early.
    pop.pose = [](SceneObject& o, float t) { o.set_local_scale(glm::vec3(pop_scale(t, 0.18f, 1.0f, 1.3f))); };
    engine::AnimState idle;
    idle.name = "txt_scoreidle";
    // Sets the scale back to 1, so a pop that is interrupted cannot leave the number enlarged.
    idle.pose = [](SceneObject& o, float) { o.set_local_scale(glm::vec3(1.0f)); };
    auto* score_idle = score->object()->add_component<Score>();
    // The pop hands back to idle through the score's own component, as its last frame.
    anim->add_state(std::move(pop)).on_end.add(score_idle, &Score::score_Idle);
    anim->add_state(std::move(idle));
    // Has to be the exact name of the idle state added above.
    anim->default_state = "txt_scoreidle";
    ui.anim_score = anim;
}

void build_tap_to_start(SceneObject* canvas, Game_UI& ui) {
    SceneObject* panel = full_screen(canvas, "pn_taptostart");
    // Faint, so the track is seen behind it; the whole screen is the button.
    image(panel, nullptr, {0.0f, 0.0f, 0.0f, 0.18f}, true);
    // A catcher of taps, not a button to look at: no pressed tint, no shrink under the finger.
    auto* catcher = panel->add_component<engine::Button>();
    // The first touch anywhere on the screen goes to Game_UI as the start of the run.
    catcher->on_click.add(&ui, &Game_UI::btn_tapStart);
    catcher->pressed_color = catcher->normal_color;
    catcher->press_shrinks = false;
    // Between the score and the ball, so neither is covered.
    label(panel, "txt_taptostart", "TAP TO START", {0.5f, 0.7f}, {0.0f, 0.0f}, {480.0f, 80.0f}, 52.0f,
          engine::k_white, true);
    label(panel, "txt_hint", "drag to steer the ball", {0.5f, 0.7f}, {0.0f, -60.0f}, {480.0f, 44.0f}, 28.0f,
          palette::k_soft_text);
    // The only panel built for Game_UI that is left active, because it is what the player meets
    // first.
    ui.pn_taptostart = panel;
}

// The offer to continue after a fall: a ring and a number for the countdown, a button that leads
// to a video and one that declines.
void build_revival(Pictures& pictures, SceneObject* canvas, Game_UI& ui) {
    SceneObject* panel = modal(canvas, "pn_revival", {0.02f, 0.03f, 0.08f, 0.75f});
    label(panel, "txt_continue", "CONTINUE?", {0.5f, 0.5f}, {0.0f, 250.0f}, {480.0f, 70.0f}, 50.0f,
          engine::k_white, true);

    SceneObject* ring_back = element(panel, "ring_back", {0.5f, 0.5f}, {0.0f, 60.0f}, {260.0f, 260.0f});
    image(ring_back, pictures.ring, palette::k_ghost);
    SceneObject* ring = full_screen(ring_back, "img_revival");
    ui.img_revival = image(ring, pictures.ring, palette::k_mint);
    // The ring is filled by angle starting at the top, so lowering its fill amount empties it like
    // a clock face. The faint ring behind keeps the full circle visible.
    ui.img_revival->fill_method = engine::FillMethod::Radial360;
    ui.img_revival->fill_origin = engine::FillOrigin::Top;
    ui.img_revival->fill_clockwise = false;
    ui.txt_countdown = text(full_screen(ring_back, "txt_countdown"), "5", 120.0f, engine::k_white, true);

    engine::Button* revive = button(pictures, panel, "btn_revival", "Revive", {0.5f, 0.5f}, {0.0f, -150.0f},
                                    {320.0f, 96.0f}, palette::k_mint, 40.0f);
    revive->on_click.add(&ui, &Game_UI::BTn_Revival);
    // A child of the button, so the caption moves and hides together with it.
    label(revive->object(), "txt_video", "watch a video", {0.5f, 0.0f}, {0.0f, -28.0f}, {320.0f, 36.0f}, 24.0f,
          palette::k_soft_text);

    engine::Button* decline = button(pictures, panel, "btn_norevival", "No thanks", {0.5f, 0.5f},
                                     {0.0f, -290.0f}, {240.0f, 64.0f}, palette::k_ghost, 30.0f);
    decline->on_click.add(&ui, &Game_UI::No_revival);
    ui.btn_norevival = decline->object();
    // Hidden separately from the panel, so opening the panel does not yet show the way to decline.
    // Game_UI holds the object and can bring it in later.
    ui.btn_norevival->set_active(false);

    panel->set_active(false);
    ui.pn_revival = panel;
}

// The award stars: three slots, three gold stars the animation pops in one after another, and a burst of
// sparks for each as it lands (star_endgame's effects, called from the animation).
void build_award_stars(Pictures& pictures, SceneObject* panel, EndGame_Manager& results) {
    SceneObject* row = element(panel, "stars_endgame", {0.5f, 1.0f}, {0.0f, -190.0f}, {420.0f, 140.0f});
    // The middle star stands 20 units higher than its neighbours and is larger, 128 against 100.
    const std::array<glm::vec2, 3> at{glm::vec2{-130.0f, -10.0f}, glm::vec2{0.0f, 10.0f}, glm::vec2{130.0f, -10.0f}};
    const std::array<float, 3> size{100.0f, 128.0f, 100.0f};
    std::array<SceneObject*, 3> gold{};
    // Made before the loop because the loop fills its list of spark objects, first star first.
    auto* effects = row->add_component<star_endgame>();
    for (std::size_t i = 0; i < 3; ++i) {
        const std::string n = std::to_string(i + 1);
        SceneObject* slot = element(row, "slot" + n, {0.5f, 0.5f}, at[i], {size[i], size[i]});
        image(slot, pictures.star, palette::k_slot);
        // These names are looked up again by path in the award animation below; a rename has to be
        // made in both places.
        gold[i] = full_screen(slot, "award" + n);
        image(gold[i], pictures.star, palette::k_gold);
        gold[i]->set_active(false);
        SceneObject* burst = slot->create_child("effect_star" + n);
        auto* sparks = burst->add_component<engine::ParticleEffect>();
        sparks->color = palette::k_gold;
        sparks->end_color = {1.0f, 0.95f, 0.6f, 0.0f};
        sparks->burst_count = 24;
        sparks->speed = 3.0f;
        // The sparks fire when their object is switched on, so each object starts switched off. To
        // fire a second time it has to be switched off again first, which every award state does
        // at its start.
        sparks->play_on_enable = true;
        burst->set_active(false);
        effects->effect_star.push_back(burst);
    }
    results.star1 = gold[0];
    results.star2 = gold[1];
    results.star3 = gold[2];

    auto* anim = row->add_component<engine::Animator>();
    // Each award state hides the last run's stars and sparks, then pops in one star after another.
    auto award_state = [&](std::string name, int stars) {
        engine::AnimState state;
        state.name = std::move(name);
        // Time for the last star to start, pop and rest for a moment: 0.4 s for one star, 0.75 s
        // for two, 1.1 s for three. With no stars there is nothing to play, so the length is zero.
        state.duration = stars == 0 ? 0.0f : k_award_gap * static_cast<float>(stars - 1) + k_award_pop + 0.1f;
        // Works out the whole picture from the time alone, for all three stars on each call, so
        // stars left over from an earlier run vanish at once. The star count is captured by value
        // because the pose is called long after award_state has returned.
        state.pose = [stars](SceneObject& o, float t) {
            for (int i = 0; i < 3; ++i) {
                SceneObject* star = o.find_path("slot" + std::to_string(i + 1) + "/award" + std::to_string(i + 1));
                // Time since this star's own start, negative while it is still waiting. In the
                // three-star state at 0.5 s, the second star is 0.15 s into its pop and the third
                // is still hidden.
                const float since = t - k_award_gap * static_cast<float>(i);
                const bool shown = i < stars && since >= 0.0f;
                star->set_active(shown);
                if (shown) star->set_local_scale(glm::vec3(pop_scale(since, k_award_pop, 0.2f, 1.25f)));
            }
        };
        engine::AnimState& stored = anim->add_state(std::move(state));
        // The first star's effect also falls at time 0, so this hiding is added ahead of it.
        stored.at(0.0f).add([effects] {
            for (SceneObject* burst : effects->effect_star) burst->set_active(false);
        });
        void (star_endgame::*const effect[3])() = {&star_endgame::Effect1, &star_endgame::Effect2,
                                                   &star_endgame::Effect3};
        // The same start times as in the pose, 0, 0.35 and 0.70 s, so each burst of sparks comes
        // with its star. For zero stars the loop adds nothing.
        for (int i = 0; i < stars; ++i) stored.at(k_award_gap * static_cast<float>(i)).add(effects, effect[i]);
    };
    award_state("star0", 0);
    award_state("star1_endgame", 1);
    award_state("star2_endgame", 2);
    award_state("star3_endgame", 3);
    // Shown again for a new run: no stars until the count-up has finished.
    anim->default_state = "star0";
    results.star_endgame = anim;
}

// The results screen. EndGame_Manager receives the texts, the stars and the tick sound it works
// with, while Game_UI receives the panel itself.
void build_results(Pictures& pictures, SceneObject* canvas, Game_UI& ui) {
    SceneObject* panel = modal(canvas, "pn_endgame", palette::k_panel);
    auto* results = panel->add_component<EndGame_Manager>();
    results->audio_score = panel->add_component<engine::AudioPlayer>();
    // Looping this one clip gives the steady ticking; here it is only prepared, not started.
    results->audio_score->set_clip(count_up_tick());
    results->audio_score->loop = true;
    results->audio_score->volume = 0.6f;

    results->txt_namesong = label(panel, "txt_namesong", "", {0.5f, 1.0f}, {0.0f, -92.0f}, {480.0f, 64.0f}, 42.0f,
                                  engine::k_white, true);
    build_award_stars(pictures, panel, *results);

    label(panel, "txt_score_caption", "SCORE", {0.5f, 1.0f}, {0.0f, -350.0f}, {300.0f, 36.0f}, 28.0f,
          palette::k_soft_text);
    results->Score_cur = label(panel, "Score_cur", "0", {0.5f, 1.0f}, {0.0f, -384.0f}, {420.0f, 110.0f}, 96.0f,
                               palette::k_gold, true);

    // Two short rows under the score: the record (" Best" when this run set it) and the diamonds gained.
    SceneObject* best = element(panel, "best_row", {0.5f, 1.0f}, {0.0f, -510.0f}, {220.0f, 48.0f});
    image(element(best, "best_icon", {0.0f, 0.5f}, {0.0f, 0.0f}, {40.0f, 40.0f}), pictures.star, palette::k_gold);
    results->txt_hscore = label(best, "txt_hscore", "", {0.0f, 0.5f}, {52.0f, 0.0f}, {168.0f, 44.0f}, 34.0f,
                                engine::k_white, true);
    // Left-aligned, so the text stays next to its icon however many digits it has.
    results->txt_hscore->align = engine::TextAlign::Left;

    SceneObject* gained = element(panel, "diamond_row", {0.5f, 1.0f}, {0.0f, -566.0f}, {220.0f, 48.0f});
    image(element(gained, "diamond_icon", {0.0f, 0.5f}, {2.0f, 0.0f}, {36.0f, 36.0f}), pictures.gem,
          palette::k_diamond);
    results->txt_dimondgp = label(gained, "txt_dimondgp", "+ 0", {0.0f, 0.5f}, {52.0f, 0.0f}, {168.0f, 44.0f},
                                  34.0f, palette::k_diamond, true);
    results->txt_dimondgp->align = engine::TextAlign::Left;

    // The player's diamond balance, top right as in the menu.
    SceneObject* total = element(panel, "diamond_total", {1.0f, 1.0f}, {-20.0f, -20.0f}, {170.0f, 52.0f});
    image(total, pictures.box({170.0f, 52.0f}), palette::k_ghost);
    image(element(total, "icon", {0.0f, 0.5f}, {30.0f, 0.0f}, {32.0f, 32.0f}), pictures.gem, palette::k_diamond);
    results->txt_dimond = label(total, "txt_dimond", "0", {1.0f, 0.5f}, {-14.0f, 0.0f}, {110.0f, 44.0f}, 30.0f);
    // Right-aligned, so a growing balance extends to the left and stays inside its box.
    results->txt_dimond->align = engine::TextAlign::Right;

    engine::Button* x2 = button(pictures, panel, "btnx2dimond", "x2 Diamonds", {0.5f, 0.0f}, {0.0f, 236.0f},
                                {360.0f, 84.0f}, palette::k_violet, 34.0f);
    // This button reports to the results component, which handles the diamonds gained; the three
    // buttons below report to Game_UI.
    x2->on_click.add(results, &EndGame_Manager::BTn_x2dimond);
    label(x2->object(), "txt_video", "watch a video", {0.5f, 0.0f}, {0.0f, -26.0f}, {320.0f, 32.0f}, 22.0f,
          palette::k_soft_text);
    // The whole button is kept, caption included, so it can be hidden as one piece.
    results->btnx2dimond = x2->object();

    // Restart and Menu are each 190 wide and centred 100 to either side of the middle, which
    // leaves a gap of 10 between them.
    button(pictures, panel, "btn_restart", "Restart", {0.5f, 0.0f}, {-100.0f, 104.0f}, {190.0f, 92.0f},
           palette::k_mint, 36.0f)
        ->on_click.add(&ui, &Game_UI::Restart);
    button(pictures, panel, "btn_menu", "Menu", {0.5f, 0.0f}, {100.0f, 104.0f}, {190.0f, 92.0f}, palette::k_sky,
           36.0f)
        ->on_click.add(&ui, &Game_UI::Back_menu);
    button(pictures, panel, "btn_rate", "Rate us", {0.5f, 0.0f}, {0.0f, 26.0f}, {200.0f, 60.0f}, palette::k_ghost,
           28.0f)
        ->on_click.add(&ui, &Game_UI::Btn_rate);

    // Hidden once it is complete; Game_UI opens it through the pointer stored next.
    panel->set_active(false);
    ui.pn_endgame = panel;
}

// Two panels: the question with five stars, and the thanks. Both start hidden and are handed to
// Game_UI.
void build_rating(Pictures& pictures, SceneObject* canvas, Game_UI& ui) {
    SceneObject* panel = modal(canvas, "pn_rate", palette::k_dim);
    SceneObject* card = element(panel, "card", {0.5f, 0.5f}, {0.0f, 0.0f}, {460.0f, 320.0f});
    image(card, pictures.box({460.0f, 320.0f}), palette::k_card, true);
    label(card, "txt_title", "Enjoying Tumbleroo?", {0.5f, 1.0f}, {0.0f, -30.0f}, {420.0f, 50.0f}, 36.0f,
          engine::k_white, true);
    label(card, "txt_ask", "Tap a star to rate the game", {0.5f, 1.0f}, {0.0f, -84.0f}, {420.0f, 36.0f}, 24.0f,
          palette::k_soft_text);
    // The handlers take no argument, so each star needs its own; the order here has to follow the
    // stars from left to right.
    void (Game_UI::*const clicks[5])() = {&Game_UI::click_1star, &Game_UI::click_2start, &Game_UI::click_3start,
                                          &Game_UI::click_4star, &Game_UI::click_5star};
    std::array<SceneObject*, 5> highlights{};
    for (int i = 0; i < 5; ++i) {
        const std::string n = std::to_string(i + 1);
        // The centres run from -160 to 160 in steps of 80, which leaves 10 units between stars 70
        // wide.
        SceneObject* star = element(card, "btn_star" + n, {0.5f, 0.5f},
                                    {-160.0f + 80.0f * static_cast<float>(i), -10.0f}, {70.0f, 70.0f});
        image(star, pictures.star, palette::k_slot, true);
        star->add_component<engine::Button>()->on_click.add(&ui, clicks[i]);
        // The gold star is a child that covers the dark one, so lighting a star means switching
        // the child on.
        highlights[static_cast<std::size_t>(i)] = full_screen(star, "star" + n);
        image(highlights[static_cast<std::size_t>(i)], pictures.star, palette::k_gold);
        highlights[static_cast<std::size_t>(i)]->set_active(false);
    }
    ui.star1 = highlights[0];
    ui.star2 = highlights[1];
    ui.star3 = highlights[2];
    ui.star4 = highlights[3];
    ui.star5 = highlights[4];
    // Closes the panel directly, without a call to Game_UI, so putting the question off leaves no
    // other trace.
    button(pictures, card, "btn_later", "Not now", {0.5f, 0.0f}, {0.0f, 30.0f}, {180.0f, 56.0f}, palette::k_ghost,
           26.0f)
        ->on_click.add_set_active(panel, false);
    panel->set_active(false);
    ui.pn_rate = panel;

    // No button is added to this panel, so closing it is up to the code that holds pn_thank.
    SceneObject* thank = modal(canvas, "pn_thank", palette::k_dim);
    SceneObject* thank_card = element(thank, "card", {0.5f, 0.5f}, {0.0f, 0.0f}, {420.0f, 200.0f});
    image(thank_card, pictures.box({420.0f, 200.0f}), palette::k_card, true);
    label(thank_card, "txt_thank", "Thank you!", {0.5f, 0.5f}, {0.0f, 20.0f}, {400.0f, 60.0f}, 46.0f,
          palette::k_gold, true);
    label(thank_card, "txt_thank_more", "for rating Tumbleroo", {0.5f, 0.5f}, {0.0f, -40.0f}, {400.0f, 36.0f},
          26.0f, palette::k_soft_text);
    thank->set_active(false);
    ui.pn_thank = thank;
}

void build_pause(Pictures& pictures, SceneObject* canvas) {
    // Placed on the canvas and not on the panel: the panel is hidden during play, and a component
    // on it would be inactive along with it.
    auto* pause = canvas->add_component<PauseGame>();
    SceneObject* panel = modal(canvas, "pn_pause", palette::k_dim);
    SceneObject* card = element(panel, "card", {0.5f, 0.5f}, {0.0f, 0.0f}, {420.0f, 380.0f});
    image(card, pictures.box({420.0f, 380.0f}), palette::k_card, true);
    label(card, "txt_paused", "PAUSED", {0.5f, 1.0f}, {0.0f, -36.0f}, {380.0f, 70.0f}, 56.0f, engine::k_white, true);
    button(pictures, card, "btn_resume", "Resume", {0.5f, 0.5f}, {0.0f, -10.0f}, {300.0f, 92.0f}, palette::k_mint,
           38.0f)
        ->on_click.add(pause, &PauseGame::Resume);
    button(pictures, card, "btn_menu", "Menu", {0.5f, 0.0f}, {0.0f, 40.0f}, {300.0f, 80.0f}, palette::k_sky, 34.0f)
        ->on_click.add(pause, &PauseGame::BackToMenu);
    panel->set_active(false);
    // PauseGame holds its own panel, which is why this builder does not need Game_UI.
    pause->pn_pause = panel;
}

}  // namespace

SceneObject* build_ingame_ui(engine::Scene& scene, SceneObject* parent) {
    // Without a parent the canvas becomes an object of the scene itself, and hiding the play area
    // would then not hide it.
    SceneObject* canvas = parent ? parent->create_child("Canvas_GamePlay") : scene.create_object("Canvas_GamePlay");
    canvas->add_component<engine::Canvas>()->sort_order = 10;
    // Made before any panel, because the builders store their widgets in it and connect their
    // buttons to its methods.
    auto* ui = canvas->add_component<Game_UI>();

    // One shared set of pictures serves this canvas and the rating popup below.
    Pictures& pictures = Pictures::shared();
    build_hud(pictures, canvas, *ui);
    build_tap_to_start(canvas, *ui);
    build_revival(pictures, canvas, *ui);
    build_results(pictures, canvas, *ui);
    build_rating(pictures, canvas, *ui);
    build_pause(pictures, canvas);
    return canvas;
}

// A rating window that stands by itself under any parent and is run by starControl, not by
// Game_UI. It is returned active, so it shows as soon as its parent does.
SceneObject* build_rating_popup(SceneObject* parent) {
    Pictures& pictures = Pictures::shared();
    SceneObject* popup = parent->create_child("RatingPopup");
    // Stretched over the whole parent, so the dim layer covers everything behind the card.
    popup->add_component<UiRect>()->stretch();
    image(popup, nullptr, palette::k_dim, true);
    auto* control = popup->add_component<starControl>();
    control->Par = popup;

    SceneObject* khung = element(popup, "khung", {0.5f, 0.5f}, {0.0f, 0.0f}, {460.0f, 300.0f});
    image(khung, pictures.box({460.0f, 300.0f}), palette::k_card, true);
    label(khung, "txt_title", "Rate Tumbleroo", {0.5f, 1.0f}, {0.0f, -30.0f}, {420.0f, 50.0f}, 36.0f,
          engine::k_white, true);
    for (int i = 0; i < 5; ++i) {
        SceneObject* star = element(khung, "btn_star" + std::to_string(i + 1), {0.5f, 0.5f},
                                    {-160.0f + 80.0f * static_cast<float>(i), -10.0f}, {70.0f, 70.0f});
        image(star, pictures.star, palette::k_slot, true);
        // One handler serves all five stars and is told which one by a number from 0 to 4, so the
        // leftmost star passes 0.
        star->add_component<engine::Button>()->on_click.add(control, &starControl::clickStar, i);
        SceneObject* highlight = full_screen(star, "starObj" + std::to_string(i + 1));
        image(highlight, pictures.star, palette::k_gold);
        // Added in the same order, so the number passed by a click is also the index of its
        // highlight.
        control->starObj.push_back(highlight);
    }
    button(pictures, khung, "btn_close", "Not now", {0.5f, 0.0f}, {0.0f, 30.0f}, {180.0f, 56.0f}, palette::k_ghost,
           26.0f)
        ->on_click.add(control, &starControl::ClosePopUp);

    // The same size and place as the rating card, and hidden at first, so one can take the other's
    // place without the window appearing to move.
    SceneObject* feedback = element(popup, "FeedBack", {0.5f, 0.5f}, {0.0f, 0.0f}, {460.0f, 300.0f});
    image(feedback, pictures.box({460.0f, 300.0f}), palette::k_card, true);
    label(feedback, "txt_feedback", "Thanks! Tell us how we can make Tumbleroo better.", {0.5f, 0.5f},
          {0.0f, 40.0f}, {400.0f, 120.0f}, 30.0f);
    // Both cards close through the same method, so the window ends the same way from either one.
    button(pictures, feedback, "btn_close", "Close", {0.5f, 0.0f}, {0.0f, 30.0f}, {180.0f, 56.0f}, palette::k_sky,
           26.0f)
        ->on_click.add(control, &starControl::ClosePopUp);
    feedback->set_active(false);
    // starControl needs both cards to be able to switch between them.
    control->khung = khung;
    control->FeedBack = feedback;
    return popup;
}
