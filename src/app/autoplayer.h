// The built-in autoplayer: walks the menu to the song (opens its tab, scrolls to its row, unlocks it when it
// can, starts it), plays it through real touches — taps the panels' buttons and drags to keep the ball over
// the next tile — measures how close every touchdown comes to its beat, and goes back to the menu.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "app/sync_meter.h"
#include "app/touch_sink.h"

namespace engine {
class World;
class SceneObject;
class Button;
class ScrollList;
class AdCards;
}  // namespace engine

struct AutoplayPlan {
    int song = 0;
    std::optional<int> miss;  // steer away from this tile once
    bool decline = false;     // after the miss, decline the revival
    std::optional<int> ball;  // buy (if it can) and choose this ball in the shop before playing
    // Instead of playing: open the sync screen, tap on every click as it is heard, keep the offset found.
    bool calibrate = false;
};

struct AutoplaySummary {
    int song = 0;
    std::string nameid;
    int beats = 0;
    int tiles_placed = 0;
    int landings = 0;
    int score = 0;
    int stars = 0;
    int diamonds = 0;
    int diamonds_total = 0;
    int ball = 0;  // the ball the song was played with
    std::string result = "fail";  // "win", "fail", or "locked" when the song could not be unlocked
    int revivals = 0;
    // The landings seen (see SyncMeter), absolute: kept under these names for the scripts that read them.
    double max_sync_error_ms = 0.0;
    double mean_sync_error_ms = 0.0;
    SyncMeter::Figure touchdown_error;
    SyncMeter::Figure shown_error;
    std::optional<double> first_hop_ms;
    // The latency the song clock allowed for: the device's (and where that figure came from) and the player's offset.
    double audio_latency_ms = 0.0;
    double device_latency_ms = 0.0;
    double audio_offset_ms = 0.0;
    std::string audio_latency_source;
    long long frames = 0;
    double sim_seconds = 0.0;
    double wall_ms = 0.0;
    // Exec to the first frame shown (the kernel's start time of the process; in the window when the first
    // frame's swap returned), and the process's peak resident memory when the summary was taken.
    std::optional<double> first_frame_ms;
    double peak_rss_mb = 0.0;
    std::vector<std::string> scenes_loaded;  // scene names in load order
    int menu_shown = 0;                      // times the menu was shown

    // One JSON object, keys in this order.
    std::string to_json() const;
};

class Autoplayer {
public:
    // `cards`: the simulated services library's ad cards, which the autoplayer closes whenever one covers the
    // screen (null when the run has none).
    Autoplayer(engine::World& world, TouchSink& touches, AutoplayPlan plan, engine::AdCards* cards = nullptr);

    // Call once per frame, after the frame has run: observes the game and queues the next frame's touches.
    void after_frame();
    // The ad cards to close from now on (the services library that answers changed).
    void watch_cards(engine::AdCards* cards) { m_cards = cards; }
    // Back in the menu after the results (or the song is locked, or the run cannot go on).
    bool finished() const { return m_phase == Phase::Done || m_phase == Phase::Locked || m_phase == Phase::Stuck; }
    bool reached_results() const { return m_reached_results; }
    bool locked() const { return m_phase == Phase::Locked; }
    // With AutoplayPlan::calibrate: the audio offset the sync screen found and saved (milliseconds).
    std::optional<double> calibrated_audio_offset_ms() const { return m_calibrated_ms; }
    const std::string& stuck_reason() const { return m_stuck_reason; }
    AutoplaySummary summary() const;
    void set_wall_ms(double ms) { m_wall_ms = ms; }
    void set_first_frame_ms(std::optional<double> ms) { m_first_frame_ms = ms; }

private:
    enum class Phase {
        Splash,        // waiting while the services start; the no-network popup's button when it shows
        Menu,          // walking the menu: shop, tab, row, unlock, play
        Loading,       // the loading screen counts; the play area comes up
        WaitForStart,
        Tapping,
        Playing,
        Fallen,
        Results,
        BackToMenu,
        Done,
        Locked,
        Stuck
    };
    enum class MenuStep { Calibrate, Shop, Tab, Row, Unlocking, Play };

    // One scripted touch event, delivered in its own frame.
    struct TouchStep {
        enum Kind { Down, Move, Up, Hold } kind;
        glm::vec2 at;
    };

    // Splash (autoplayer_menu.cpp): waits for it to move on, presses the popup's start button.
    void walk_splash();
    // Taps the "×" of an ad card that covers the screen; true when there was one.
    bool close_ad_card();

    // Menu walk (autoplayer_menu.cpp).
    void walk_menu();
    bool walk_shop();
    // The sync screen: opens it, taps each click the moment it is heard, then DONE. True once closed again.
    bool walk_calibration();
    void walk_row();
    // Scrolls `list` (real drags) until `target` sits inside `band` (screen pixels, y range); true once it does.
    bool scroll_into_view(engine::ScrollList& list, engine::SceneObject& target, glm::vec2 band);
    // Taps the button on `holder` when a tap on its centre would press it; false otherwise.
    bool tap(engine::SceneObject* holder);
    // Closes the message panels; true when one was open.
    bool close_panels();
    void observe_scenes_and_menu();
    void locked_out();

    // Play.
    void play_frame();
    void tap_button(engine::SceneObject* holder, engine::SceneObject* skip = nullptr);
    void steer();
    void lift();
    void observe_progress();
    void stuck(std::string why);

    engine::World& m_world;
    TouchSink& m_touches;
    AutoplayPlan m_plan;
    Phase m_phase = Phase::Splash;
    engine::AdCards* m_cards = nullptr;
    MenuStep m_menu_step = MenuStep::Shop;
    std::string m_stuck_reason;
    std::deque<TouchStep> m_script;
    int m_settle_frames = 0;  // frames to let the menu settle before the next look
    int m_unlock_wait = 0;
    bool m_shop_done = false;
    bool m_shop_opened = false;
    bool m_ball_bought = false;
    bool m_sync_opened = false;
    std::optional<double> m_calibrated_ms;

    bool m_finger_down = false;
    glm::vec2 m_finger{0.0f};
    int m_wiggle = 1;
    bool m_missed = false;
    bool m_answered_offer = false;
    bool m_won = false;
    bool m_reached_results = false;
    int m_revivals = 0;
    int m_last_score = 0;
    int m_last_state = 0;
    int m_wait_frames = 0;
    int m_results_frames = 0;
    SyncMeter m_meter;
    long long m_frames = 0;
    double m_wall_ms = 0.0;
    std::optional<double> m_first_frame_ms;

    const void* m_last_scene = nullptr;
    std::vector<std::string> m_scenes_loaded;
    bool m_menu_was_shown = false;
    int m_menu_shown = 0;
};
