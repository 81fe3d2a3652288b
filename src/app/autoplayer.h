// The built-in autoplayer: plays one song through real touches — taps the panels' buttons and drags to keep
// the ball over the next tile — and measures how close every touchdown comes to its beat.
#pragma once

#include <optional>
#include <string>

#include <glm/glm.hpp>

#include "app/sync_meter.h"
#include "app/touch_sink.h"

namespace engine {
class World;
class SceneObject;
}  // namespace engine

struct AutoplayPlan {
    int song = 0;
    std::optional<int> miss;  // steer away from this tile once
    bool decline = false;     // after the miss, decline the revival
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
    std::string result = "fail";
    int revivals = 0;
    // The landings seen (see SyncMeter), absolute: kept under these names for the scripts that read them.
    double max_sync_error_ms = 0.0;
    double mean_sync_error_ms = 0.0;
    SyncMeter::Figure touchdown_error;
    SyncMeter::Figure shown_error;
    std::optional<double> first_hop_ms;
    long long frames = 0;
    double sim_seconds = 0.0;
    double wall_ms = 0.0;

    // One JSON object, keys in this order.
    std::string to_json() const;
};

class Autoplayer {
public:
    Autoplayer(engine::World& world, TouchSink& touches, AutoplayPlan plan);

    // Call once per frame, after the frame has run: observes the game and queues the next frame's touches.
    void after_frame();
    // The results panel has opened and finished counting (or the run cannot go on).
    bool finished() const { return m_phase == Phase::Done || m_phase == Phase::Stuck; }
    bool reached_results() const { return m_phase == Phase::Done; }
    const std::string& stuck_reason() const { return m_stuck_reason; }
    AutoplaySummary summary() const;
    void set_wall_ms(double ms) { m_wall_ms = ms; }

private:
    enum class Phase { WaitForStart, Tapping, Playing, Fallen, Results, Done, Stuck };

    void tap_button(engine::SceneObject* holder, engine::SceneObject* skip = nullptr);
    void steer();
    void lift();
    void observe_progress();
    void stuck(std::string why);

    engine::World& m_world;
    TouchSink& m_touches;
    AutoplayPlan m_plan;
    Phase m_phase = Phase::WaitForStart;
    std::string m_stuck_reason;

    bool m_finger_down = false;
    glm::vec2 m_finger{0.0f};
    int m_wiggle = 1;
    int m_tap_frames = 0;  // frames left in a tap (down, then up)
    glm::vec2 m_tap_at{0.0f};
    bool m_missed = false;
    bool m_answered_offer = false;
    bool m_won = false;
    int m_revivals = 0;
    int m_last_score = 0;
    int m_last_state = 0;
    int m_wait_frames = 0;
    int m_results_frames = 0;
    SyncMeter m_meter;
    long long m_frames = 0;
    double m_wall_ms = 0.0;
};
