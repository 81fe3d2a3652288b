// The sync meter: touchdowns from the ball's listener, booked after each frame with the frame's shown time.
#include "app/sync_meter.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_player.h"
#include "engine/core/world.h"
#include "gameplay/game_manager.h"
#include "scenes/scenes.h"

void SyncMeter::Figure::add(double error_ms) {
    const double a = std::abs(error_ms);
    max_ms = count == 0 ? a : std::max(max_ms, a);
    m_sum += a;
    m_signed_sum += error_ms;
    ++count;
    mean_ms = m_sum / count;
    signed_mean_ms = m_signed_sum / count;
}

SyncMeter::~SyncMeter() {
    if (Ball_Controll* ball = m_ball.get()) ball->touchdown_listener = nullptr;
}

void SyncMeter::attach(Ball_Controll* ball) {
    m_ball = engine::Handle<Ball_Controll>(ball);
    if (!ball) return;
    // Room for a frame's touchdowns made now: the first landing must not allocate inside a play frame.
    m_frame_touchdowns.reserve(8);
    // The ball calls the meter only while the meter lives: it detaches when it goes first.
    ball->touchdown_listener = [this](const Ball_Controll::Touchdown& t) { m_frame_touchdowns.push_back(t); };
}

void SyncMeter::after_frame(engine::World& world) {
    // Outside the play screen there is nothing to meter, and no search of every component for its manager.
    if (!world.find_scene(k_gameplay_scene)) return;
    Game_Manager* gm = Game_Manager::Find();
    if (!gm) return;
    Ball_Controll* ball = Ball_Controll::Find();
    if (ball != m_ball.get()) attach(ball);
    // A start tap (a new run, or the run going on after a revival): the next hop is timed from the tap.
    const bool playing = gm->gamestate == GameState::Playing;
    if (playing && !m_was_playing) m_next_is_first = true;
    m_was_playing = playing;

    // Every frame shows the world at its moment, and is seen shown_lag after it: a landing the ball makes at
    // song time t is seen when the song, as heard, is at t + shown_lag (less how far the clock runs ahead of
    // the sound, where that is known). Between two frames the picture's landing lies where the ball's path
    // meets the tile, which is what an outside measurement fits, so no frame's rounding enters the figure.
    const double seen_late = world.time.shown_lag - world.time.clock_lead;
    for (const Ball_Controll::Touchdown& t : m_frame_touchdowns) {
        if (!t.grounded) continue;
        ++m_landings;
        const double beat = static_cast<double>(t.beat_time);
        const double heard_ms = (t.song_time - world.time.clock_lead - beat) * 1000.0;
        const double shown_ms = (t.song_time + seen_late - beat) * 1000.0;
        if (m_next_is_first) {
            if (!m_first_hop_ms) m_first_hop_ms = shown_ms;
            m_next_is_first = false;
            continue;
        }
        m_touchdown.add(heard_ms);
        m_shown.add(shown_ms);
    }
    m_frame_touchdowns.clear();
}
