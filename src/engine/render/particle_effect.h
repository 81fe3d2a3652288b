// A burst of particles (landing sparks, pickup flashes): its settings and clock; the renderer draws the particles.
#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/render/color.h"

namespace engine {

// The renderer makes `burst_count` particles spread over `duration` from the object's world position, each
// living `lifetime` seconds, with directions drawn from `seed()`. Everything follows from elapsed(), so the same
// run draws the same bursts.
class ParticleEffect : public ComponentOf<ParticleEffect> {
public:
    Color color = k_white;      // at birth
    Color end_color{1.0f, 1.0f, 1.0f, 0.0f};  // at the end of a particle's life
    int burst_count = 16;
    float duration = 0.1f;      // seconds over which the particles are born
    float lifetime = 0.6f;      // seconds each particle lives
    float speed = 2.0f;         // world units per second at birth
    float size = 0.15f;         // world units
    float gravity = 0.0f;       // world units per second squared, downwards
    float spread_degrees = 180.0f;  // half-angle of the cone around the object's up; 180 is every direction
    bool loop = false;          // start again each `duration` until stopped
    bool play_on_enable = false;

    // Starts a burst from the beginning (a burst still showing is replaced).
    void play();
    // Ends the effect at once: nothing more is drawn.
    void stop();
    // True from play() until the last particle has died (always, for a looping effect, until stop()).
    bool is_playing() const;
    int play_count() const { return m_play_count; }
    float elapsed() const { return m_elapsed; }  // seconds of game time since the last play()
    std::uint32_t seed() const { return m_seed; }  // differs for every play

    void on_enable() override;
    void on_update() override;
    void on_disable() override;

private:
    bool m_playing = false;
    float m_elapsed = 0.0f;
    int m_play_count = 0;
    std::uint32_t m_seed = 0;
};

}  // namespace engine
