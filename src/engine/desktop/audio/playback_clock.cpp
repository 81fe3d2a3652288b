// The voice clock: device frames heard now, mapped through the mixer's stretches to clip time.
#include "engine/desktop/audio/playback_clock.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr double k_near_pause = 0.1;

}  // namespace

double heard_frames(const DeviceTick& tick, const ClockConfig& config, double now) {
    const double rate = static_cast<double>(config.device_rate);
    // A callback stamped after `now` was read counts as just begun.
    const double since = std::clamp((now - tick.time) * rate, 0.0, static_cast<double>(tick.frames));
    return static_cast<double>(tick.frames_before) + since - config.latency_seconds * rate;
}

PlaybackClock::PlaybackClock(ClockConfig config, std::uint32_t first_epoch)
    : m_config(config), m_epoch(first_epoch) {}

void PlaybackClock::next_epoch(double start) {
    ++m_epoch;
    m_start = start;
    m_resumes_pause = false;
}

void PlaybackClock::play() {
    // Nothing is played in an epoch that began stopped or paused, so when it already starts where play()
    // would, it goes on: what the decoder filled in ahead is ready for the very first callback.
    if (m_running || m_seek != m_start) next_epoch(m_seek);
    m_seek = 0.0;
    m_running = true;
}

void PlaybackClock::pause(const VoiceTimeline& seen, double now) { pause_at(position(seen, now)); }

void PlaybackClock::pause_at(double seconds) {
    if (!m_running) return;
    // The new epoch makes the decoder refill from the frozen point, so resume needs no further command.
    next_epoch(seconds);
    m_running = false;
    m_resumes_pause = true;
}

void PlaybackClock::resume() { m_running = true; }

void PlaybackClock::stop() {
    next_epoch(0.0);
    m_seek = 0.0;
    m_running = false;
}

void PlaybackClock::seek(double seconds) {
    seconds = std::max(0.0, seconds);
    // A paused player may put its clock on the moment it last showed (a frame's width off); from there it
    // still goes on from the pause.
    const bool near_pause = m_resumes_pause && !m_running && std::abs(seconds - m_start) < k_near_pause;
    next_epoch(seconds);
    m_resumes_pause = near_pause;
    if (!m_running) m_seek = seconds;
}

void PlaybackClock::reset() {
    next_epoch(0.0);
    m_running = false;
}

PlaybackClock::Reading PlaybackClock::read(const VoiceTimeline& seen, double now) const {
    if (!m_running) return {m_start, false, true};
    if (!seen.tick.valid) return {m_start, false, false};
    const double heard = heard_frames(seen.tick, m_config, now);
    // The newest stretch of this epoch that has begun to be heard; older ones only matter for the frames
    // still in flight after a lap or a gap.
    const ClockSegment* current = nullptr;
    const ClockSegment* oldest = nullptr;
    for (int i = 0; i < seen.count; ++i) {
        const ClockSegment& s = seen.segments[static_cast<std::size_t>(i)];
        if (s.epoch != m_epoch) continue;
        oldest = &s;
        if (static_cast<double>(s.device_start) <= heard) {
            current = &s;
            break;
        }
    }
    if (current == nullptr) {
        // Nothing of this epoch heard yet. Only if its stretches outran the history (tiny looping clips) is
        // the first of them gone, and then the oldest one kept is the best estimate.
        const bool outran = seen.count == VoiceTimeline::k_segments &&
                            seen.segments[VoiceTimeline::k_segments - 1].epoch == m_epoch;
        return {outran ? oldest->clip_start : m_start, false, outran};
    }
    const double into = std::clamp(heard - static_cast<double>(current->device_start), 0.0,
                                   static_cast<double>(current->frames));
    const double rate = static_cast<double>(m_config.device_rate);
    double seconds = current->clip_start + into / rate;
    // The decoder starts on a whole clip frame, up to half a frame before the asked start: the clock never
    // goes back past where the epoch began (a lap is the one way back).
    if (current->lap == 0) seconds = std::max(seconds, m_start);
    return {seconds, current->last && heard >= static_cast<double>(current->device_start + current->frames), true};
}

double PlaybackClock::position(const VoiceTimeline& seen, double now) const { return read(seen, now).seconds; }

bool PlaybackClock::played_out(const VoiceTimeline& seen, double now) const { return read(seen, now).played_out; }

bool PlaybackClock::heard_yet(const VoiceTimeline& seen, double now) const { return read(seen, now).heard; }

}  // namespace engine
