// The pacing rule and the pacer: deadlines one interval apart, sleep most of the wait and spin the rest.
#include "engine/core/frame_pacing.h"

#include <cmath>
#include <utility>

namespace engine {

double frame_interval(int target_frame_rate, bool vsync_in_effect, double display_hz) {
    if (vsync_in_effect && display_hz > 0.0) return 1.0 / display_hz;
    return target_frame_rate > 0 ? 1.0 / static_cast<double>(target_frame_rate) : 0.0;
}

FramePacer::FramePacer(Clock clock) : m_clock(std::move(clock)) {}

void FramePacer::set_rule(int target_frame_rate, bool vsync_in_effect, double display_hz) {
    const double interval = frame_interval(target_frame_rate, vsync_in_effect, display_hz);
    if (interval == m_interval && vsync_in_effect == m_vsync) return;
    m_interval = interval;
    m_vsync = vsync_in_effect;
    m_deadline = -1.0;
}

double FramePacer::expected_presentation(double busy_seconds) const {
    const double ready = m_clock.now() + busy_seconds;
    if (m_deadline < 0.0 || m_interval <= 0.0 || ready <= m_deadline) return m_deadline < 0.0 ? ready : m_deadline;
    if (!m_vsync) return ready;
    // The swap waits for the first refresh after the frame is ready.
    return m_deadline + std::ceil((ready - m_deadline) / m_interval) * m_interval;
}

double FramePacer::wait() {
    double now = m_clock.now();
    m_swap_start = now;
    if (!waits() || m_deadline < 0.0) return now;
    while (now < m_deadline) {
        const double left = m_deadline - now;
        if (left > k_spin_seconds) m_clock.sleep(left - k_spin_seconds);
        now = m_clock.now();
    }
    m_swap_start = now;
    return now;
}

void FramePacer::presented(double when) {
    if (m_interval <= 0.0) return;
    if (m_vsync) {
        // The display's refreshes set the phase.
        m_deadline = when + m_interval;
        return;
    }
    if (m_deadline < 0.0) {
        // Our own schedule starts with the first frame: deadlines are when swaps begin.
        m_deadline = (m_swap_start >= 0.0 ? m_swap_start : when) + m_interval;
        return;
    }
    m_deadline += m_interval;
    if (m_deadline <= when) m_deadline = when + m_interval;
}

}  // namespace engine
