// The sound card's pace: frames handed over between the oldest and the newest callback kept, over the time between them.
#include "engine/desktop/audio/device_pace.h"

#include <algorithm>

namespace engine {

void DevicePace::callback(double time, std::int64_t frames_before) {
    if (m_count > 0) {
        const Entry& last = m_entries[(m_next + k_entries - 1) % k_entries];
        if (time - last.time > k_stall_seconds || time < last.time || frames_before < last.frames) m_count = 0;
    }
    m_entries[m_next] = {time, frames_before};
    m_next = (m_next + 1) % k_entries;
    m_count = std::min(m_count + 1, k_entries);
}

double DevicePace::ratio() const {
    if (m_count < 2 || m_rate <= 0) return 1.0;
    const Entry& newest = m_entries[(m_next + k_entries - 1) % k_entries];
    const Entry& oldest = m_entries[(m_next + k_entries - m_count) % k_entries];
    const double seconds = newest.time - oldest.time;
    if (seconds < k_min_window_seconds) return 1.0;
    const double ratio = static_cast<double>(newest.frames - oldest.frames) / m_rate / seconds;
    return std::clamp(ratio, 1.0 - k_max_deviation, 1.0 + k_max_deviation);
}

}  // namespace engine
