// Particle effect clock: play, stop, and the time since the burst began.
#include "engine/render/particle_effect.h"

#include "engine/core/world.h"

namespace engine {

void ParticleEffect::play() {
    m_playing = true;
    m_elapsed = 0.0f;
    ++m_play_count;
    // A fresh seed per play keeps bursts varied yet the same from run to run.
    m_seed = static_cast<std::uint32_t>(m_play_count) * 2654435761u + 12345u;
}

void ParticleEffect::stop() {
    m_playing = false;
    m_elapsed = 0.0f;
}

bool ParticleEffect::is_playing() const {
    if (!m_playing) return false;
    return loop || m_elapsed < duration + lifetime;
}

void ParticleEffect::on_enable() {
    if (play_on_enable) play();
}

void ParticleEffect::on_update() {
    if (!m_playing) return;
    m_elapsed += world().time.delta_time;
    if (!loop && m_elapsed >= duration + lifetime) m_playing = false;
}

void ParticleEffect::on_disable() { stop(); }

}  // namespace engine
