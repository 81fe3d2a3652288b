// The autoplayer's play: a small state machine over the play screen, acting only through touches.
#include "app/autoplayer.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "gameplay/ball_controll.h"
#include "engine/platform/process_stats.h"
#include "data/database.h"
#include "engine/audio/audio_output.h"
#include "engine/audio/audio_player.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/platform/rewarded_ads.h"
#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_events.h"
#include "gameplay/game_manager.h"
#include "gameplay/end_game_manager.h"
#include "gameplay/game_ui.h"
#include "menu/controll_menu.h"
#include "engine/ui/text.h"
#include "scenes/scenes.h"

namespace {

// 50 * 60 * 5 is 15000 frames, which is five minutes at 50 frames a second. The limit counts
// frames, not clock time.
constexpr int k_max_wait_frames = 50 * 60 * 5;  // five minutes of game frames without progress: give up
constexpr int k_results_settle_frames = 50;

bool shown(const engine::SceneObject* o) { return o && o->active_in_hierarchy(); }

// The first shown, interactable button under holder, other than the one under `skip`.
engine::Button* find_button(engine::SceneObject* holder, engine::SceneObject* skip) {
    // A hidden holder ends the search for its whole subtree, and so does `skip`. The search goes
    // depth first and tests the holder before its children, so a button on the holder itself wins
    // over one nested inside it.
    if (!shown(holder) || holder == skip) return nullptr;
    if (auto* b = holder->get_component<engine::Button>(); b && b->interactable) return b;
    for (auto& child : holder->children())
        if (auto* b = find_button(child.get(), skip)) return b;
    return nullptr;
}

}  // namespace

// ordered_json keeps the keys in the order they are assigned here, and dump() without an indent
// puts the whole summary on one line.
std::string AutoplaySummary::to_json() const {
    nlohmann::ordered_json j;
    j["song"] = song;
    j["nameid"] = nameid;
    j["beats"] = beats;
    j["tiles_placed"] = tiles_placed;
    j["landings"] = landings;
    j["score"] = score;
    j["stars"] = stars;
    j["diamonds"] = diamonds;
    j["diamonds_total"] = diamonds_total;
    j["ball"] = ball;
    j["result"] = result;
    j["revivals"] = revivals;
    // Rounds to three decimals: 1.23456 becomes 1.235. The values passed in are milliseconds
    // already.
    auto ms = [](double v) { return std::round(v * 1000.0) / 1000.0; };
    j["max_sync_error_ms"] = ms(max_sync_error_ms);
    j["mean_sync_error_ms"] = ms(mean_sync_error_ms);
    j["touchdown_error_ms"] = {{"max", ms(touchdown_error.max_ms)}, {"mean", ms(touchdown_error.mean_ms)}};
    j["shown_error_ms"] = {{"max", ms(shown_error.max_ms)}, {"mean", ms(shown_error.mean_ms)}};
    // A default-constructed json value is null, so the key is written even when no first hop was
    // measured.
    j["first_hop_ms"] = first_hop_ms ? nlohmann::ordered_json(ms(*first_hop_ms)) : nlohmann::ordered_json();
    j["audio_latency_ms"] = {{"value", ms(audio_latency_ms)},
                             {"device", ms(device_latency_ms)},
                             {"source", audio_latency_source},
                             {"offset", ms(audio_offset_ms)}};
    j["frames"] = frames;
    j["sim_seconds"] = std::round(sim_seconds * 1000.0) / 1000.0;
    j["wall_ms"] = std::round(wall_ms * 10.0) / 10.0;
    j["first_frame_ms"] = first_frame_ms ? nlohmann::ordered_json(std::round(*first_frame_ms * 10.0) / 10.0)
                                         : nlohmann::ordered_json();
    j["peak_rss_mb"] = std::round(peak_rss_mb * 10.0) / 10.0;
    j["scenes_loaded"] = scenes_loaded;
    j["menu_shown"] = menu_shown;
    return j.dump();
}

Autoplayer::Autoplayer(engine::World& world, TouchSink& touches, AutoplayPlan plan, engine::AdCards* cards)
    : m_world(world), m_touches(touches), m_plan(plan), m_cards(cards) {
    // Without a ball to choose, the shop step counts as done from the start.
    m_shop_done = !m_plan.ball.has_value();
    if (m_plan.calibrate) m_menu_step = MenuStep::Calibrate;
    observe_scenes_and_menu();  // the app has started on its first scene already
}

// Returns void so that a caller can record the reason and leave its own function in one statement,
// `return stuck(...)`.
void Autoplayer::stuck(std::string why) {
    m_stuck_reason = std::move(why);
    m_phase = Phase::Stuck;
}

// Releases the steering finger where it last was. A second call does nothing, so callers need not
// check first. Taps from tap_button do not set m_finger_down and are released through m_script
// instead.
void Autoplayer::lift() {
    if (!m_finger_down) return;
    m_touches.finger_up(m_finger);
    m_finger_down = false;
}

// Does nothing when no usable button is shown under holder. Otherwise it presses now and queues
// the release, which after_frame plays on its next call.
void Autoplayer::tap_button(engine::SceneObject* holder, engine::SceneObject* skip) {
    engine::Button* button = find_button(holder, skip);
    if (!button) return;
    // The touch calls carry a position but no finger id, so a held steering finger has to go up
    // before the button is pressed.
    lift();
    const glm::vec2 at = engine::UiEvents::screen_center_of(*button->object());
    m_touches.finger_down(at);
    m_script.push_back({TouchStep::Up, at});  // released next frame: a click is a press and a release over it
}

// One step of the autoplayer per game frame. Queued touches come first, then ad cards, then the
// current phase, and a frame spent on one of the first two does not reach the phase or count as
// waiting.
void Autoplayer::after_frame() {
    ++m_frames;
    observe_scenes_and_menu();
    // Measuring ends with the run, although m_frames keeps counting on later calls.
    if (!finished()) m_meter.after_frame(m_world);
    if (!m_script.empty()) {
        const TouchStep step = m_script.front();
        m_script.pop_front();
        switch (step.kind) {
            case TouchStep::Down: m_touches.finger_down(step.at); break;
            case TouchStep::Move: m_touches.finger_move(step.at); break;
            case TouchStep::Up: m_touches.finger_up(step.at); break;
            case TouchStep::Hold: break;
        }
        // One touch step per frame, and no phase logic until the queue is empty. After a tap in
        // frame 10 the release goes out in frame 11, and the phase next acts in frame 12 at the
        // earliest, so it never decides on a half-made click.
        return;
    }
    // A card is closed as a person would close it, also one that comes up after the run (over the menu).
    if (close_ad_card() || finished()) return;
    // The counter is shared by all phases, so a transition or other progress has to set it back to
    // 0, or the next phase inherits the frames already waited.
    if (++m_wait_frames > k_max_wait_frames) return stuck("no progress for five minutes of game time");
    switch (m_phase) {
        case Phase::Splash: return walk_splash();
        case Phase::Menu: return walk_menu();
        case Phase::Loading:
            // The manager is looked up only once the gameplay scene exists, and loading counts as
            // over only when its GamePlay object is shown.
            if (Game_Manager* gm = m_world.find_scene(k_gameplay_scene) ? Game_Manager::Find() : nullptr;
                gm && shown(gm->GamePlay)) {
                m_phase = Phase::WaitForStart;
                m_wait_frames = 0;
                return;
            }
            // When the loading panel is gone and the refusal panel is up, the song will not start.
            // Stopping here reports the menu's own text instead of waiting out the frame limit.
            if (ControllMenu* menu = ControllMenu::Instance.get(); menu && !shown(menu->LoadingGame) &&
                                                                   shown(menu->panelOutOF))
                return stuck("the menu says: " + (menu->txtoutof ? menu->txtoutof->text() : std::string()));
            return;
        case Phase::BackToMenu:
            if (m_menu_was_shown) m_phase = Phase::Done;
            return;
        default: return play_frame();
    }
}

// Runs for the phases from WaitForStart to Results. The results panel is tested before the phase
// switch, so the run can end from whichever of them it is in.
void Autoplayer::play_frame() {
    Game_Manager* gm = Game_Manager::Instance();
    Game_UI* ui = Game_UI::Instance();
    if (!gm || !ui) return stuck("the play screen is not there");
    observe_progress();

    if (shown(ui->pn_endgame)) {
        // The results book the stars when the count-up has ended: stay until then, and a second more; then
        // back to the menu.
        lift();
        m_phase = Phase::Results;
        m_reached_results = true;
        EndGame_Manager* results = EndGame_Manager::Instance();
        // The order of the conditions matters: m_results_frames grows only once the counted-up
        // score has reached the real one. The 51st such frame goes back to the menu.
        if (results && results->score >= ui->Score && ++m_results_frames > k_results_settle_frames) {
            m_phase = Phase::BackToMenu;
            m_wait_frames = 0;
            tap_button(ui->pn_endgame->find_child("btn_menu"));
        }
        return;
    }

    auto state = gm->gamestate;
    switch (m_phase) {
        case Phase::WaitForStart:
        case Phase::Tapping:
            // Breaks instead of returning, so steering starts in the same frame that play is first
            // seen.
            if (state == GameState::Playing) {
                m_phase = Phase::Playing;
                m_wait_frames = 0;
                break;
            }
            // Tapping shares this case with WaitForStart, so a tap that did not start the song is
            // repeated while the start panel stays up.
            if (shown(ui->pn_taptostart) && gm->IsSongReady()) {
                tap_button(ui->pn_taptostart);
                m_phase = Phase::Tapping;
            }
            return;
        case Phase::Playing:
            // Clearing m_answered_offer here gives each fall its own single answer to the revival
            // offer.
            if (state == GameState::End) {
                lift();
                m_phase = Phase::Fallen;
                m_answered_offer = false;
                return;
            }
            break;
        case Phase::Fallen:
            // The start panel coming back after a fall means the revival was granted. The run then
            // taps to start again, as it did the first time.
            if (state == GameState::Ready && shown(ui->pn_taptostart)) {
                ++m_revivals;
                m_phase = Phase::WaitForStart;
                return;
            }
            // One answer per offer: the video's result arrives a frame or more after the tap.
            if (!shown(ui->pn_revival) || m_answered_offer) return;
            // With no video to watch, a person waits for the decline button and takes it.
            if (m_plan.decline || !engine::rewarded_ads().is_ready("rewardedVideo")) {
                // The panel can be up before its decline button is. Returning without marking the
                // offer as answered tries again next frame.
                if (!shown(ui->btn_norevival)) return;
                tap_button(ui->btn_norevival);
            } else {
                // Passing the decline button as `skip` makes the search take the first other
                // usable button on the panel.
                tap_button(ui->pn_revival, ui->btn_norevival);
            }
            m_answered_offer = true;
            return;
        default: return;
    }
    if (state == GameState::Playing) steer();
}

// Must see each play frame, because a win is recognised by the change from the last state to Win,
// and progress by a score above the last one.
void Autoplayer::observe_progress() {
    Game_Manager* gm = Game_Manager::Instance();
    Game_UI* ui = Game_UI::Instance();
    if (!gm || !ui) return;
    int state = static_cast<int>(gm->gamestate);
    bool scored = ui->Score > m_last_score;
    bool won = state == static_cast<int>(GameState::Win) && m_last_state != state;
    if (ui->Score < m_last_score) m_last_score = 0;  // a new run
    // Only a higher score or a fresh win restarts the wait limit, so a long song can run past five
    // minutes as long as points keep coming.
    if (scored || won) m_wait_frames = 0;
    if (won) m_won = true;
    m_last_score = ui->Score;
    m_last_state = state;
}

void Autoplayer::steer() {
    Game_Manager* gm = Game_Manager::Instance();
    Ball_Controll* ball = Ball_Controll::Instance();
    engine::Camera* cam = engine::Camera::main();
    if (!gm || !ball || !cam || !ball->Tranf) return;
    const float width = static_cast<float>(m_world.screen.width);
    const float height = static_cast<float>(m_world.screen.height);

    // The tile the ball comes down on next: while rising countHop is its index, while falling countHop - 1.
    int target = ball->isJump ? ball->countHop : ball->countHop - 1;
    // A falling ball with countHop 0 gives -1, and past the last tile the index equals the node
    // count. Both leave the finger as it is.
    if (target < 0 || target >= static_cast<int>(gm->nodes.size())) return;
    engine::SceneObject* tile = gm->nodes[target].hop.get();
    if (!tile) return;
    float want = tile->world_position().x;
    // For the tile to miss, the aim becomes a limit of the ball's range: a tile at x 1.2 or 0
    // sends it to MinX, one at -0.5 to MaxX.
    if (m_plan.miss && *m_plan.miss == target && !m_missed) {
        // Away from the tile, to whichever side has more room.
        want = want >= 0.0f ? ball->MinX : ball->MaxX;
    }
    // With miss set to 7, the miss counts as done once the ball rises towards tile 8. From then on
    // tile 7 is steered for normally.
    if (m_plan.miss && *m_plan.miss + 1 == target && ball->isJump) m_missed = true;

    if (!m_finger_down) {
        m_finger = {width * 0.5f, height * 0.3f};
        m_touches.finger_down(m_finger);
        m_finger_down = true;
        return;  // the press fixes the steering offset; moves follow from the next frame
    }
    // Steering target = OffsetR + Senstivity * world x of the finger; that x is linear in the screen x.
    auto world_x = [&](float px) {
        return cam->screen_to_world_point(glm::vec3(px, 0.0f, 10.0f)).x * ball->Senstivity;
    };
    // Two samples, at the screen's left and right edges, fix the line, which is then inverted.
    // With width 540, x0 -3, x1 3, OffsetR 0.5 and want 1.5, px is (1.5 - 0.5 + 3) / 6 * 540 =
    // 360.
    float x0 = world_x(0.0f), x1 = world_x(width);
    // Guards the division below when both edges map to nearly the same x.
    if (std::abs(x1 - x0) < 1e-6f) return;
    float px = (want - ball->OffsetR - x0) / (x1 - x0) * width;
    if (px < 0.0f || px > width) {
        lift();  // out of reach from this press: press again where the ball is now
        return;
    }
    // A resting finger does not steer, so keep it moving by a hair.
    m_wiggle = -m_wiggle;
    // With m_wiggle of size 1, a steady px of 360 alternates between 360.25 and 359.75. The height
    // stays that of the press.
    m_finger = {px + 0.25f * static_cast<float>(m_wiggle), m_finger.y};
    m_touches.finger_move(m_finger);
}

// Gathers the figures from whatever objects exist at the time of the call. Fields whose source is
// absent keep their defaults.
AutoplaySummary Autoplayer::summary() const {
    AutoplaySummary s;
    s.song = m_plan.song;
    if (database::Instance)
        if (const baseSong* song = database::Instance->find_song(m_plan.song)) s.nameid = song->Nameid;
    if (Game_Manager* gm = Game_Manager::Find()) {
        s.beats = static_cast<int>(gm->nodes.size());
        // Counts the nodes that have a tile object, so tiles_placed can be lower than beats.
        for (auto& n : gm->nodes) s.tiles_placed += n.hop ? 1 : 0;
        s.stars = gm->count_star;
        s.diamonds = gm->count_dimond;
    }
    if (Game_UI* ui = Game_UI::Find()) s.score = ui->Score;
    if (database::Instance) {
        s.diamonds_total = database::Instance->dataConfig.diamond;
        s.ball = database::Instance->dataConfig.CharacterCurrent;
    }
    s.landings = m_meter.landings();
    // A locked song outranks the rest. A win needs both the Win state and the results panel, so a
    // run that got stuck between the two reports "fail".
    s.result = locked() ? "locked" : m_won && reached_results() ? "win" : "fail";
    s.revivals = m_revivals;
    s.touchdown_error = m_meter.touchdown();
    s.shown_error = m_meter.shown();
    s.first_hop_ms = m_meter.first_hop_ms();
    // The two sync fields repeat the shown error, not the touchdown error.
    s.max_sync_error_ms = s.shown_error.max_ms;
    s.mean_sync_error_ms = s.shown_error.mean_ms;
    // Latencies are held in seconds and reported in milliseconds: 0.02 becomes 20.
    if (m_world.has_audio_output()) {
        const engine::OutputLatency& latency = m_world.audio().latency();
        s.audio_latency_ms = latency.total() * 1000.0;
        s.device_latency_ms = latency.device_seconds * 1000.0;
        s.audio_offset_ms = latency.offset_seconds * 1000.0;
        s.audio_latency_source = latency.source;
    }
    s.frames = m_frames;
    s.sim_seconds = m_world.time.unscaled_time;
    s.wall_ms = m_wall_ms;
    s.first_frame_ms = m_first_frame_ms;
    s.peak_rss_mb = engine::peak_rss_mb();
    s.scenes_loaded = m_scenes_loaded;
    s.menu_shown = m_menu_shown;
    return s;
}
