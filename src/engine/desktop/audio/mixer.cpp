// Mixing in the audio callback: epochs are met through the decoder's marks, and every stretch of a voice
// played without a break becomes a clock segment.
#include "engine/desktop/audio/mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/desktop/audio/voice_channel.h"

namespace engine {
namespace {

void begin_segment(MixState& state, std::uint32_t epoch, std::int64_t device_frame) {
    auto& segments = state.timeline.segments;
    std::copy_backward(segments.begin(), segments.end() - 1, segments.end());
    ClockSegment& s = segments[0];
    s = ClockSegment{};
    s.clip_start = state.clip_position;
    s.device_start = device_frame;
    s.epoch = epoch;
    s.lap = state.lap;
    state.timeline.count = std::min(state.timeline.count + 1, VoiceTimeline::k_segments);
    state.need_segment = false;
}

}  // namespace

Mixer::Mixer(ClockConfig config, std::size_t low_lead_frames)
    : m_config(config),
      m_low_lead(low_lead_frames),
      m_fade_frames(std::max(1, static_cast<int>(std::lround(k_fade_seconds * config.device_rate)))),
      m_scratch(StreamFeeder::k_chunk) {}

Mixer::Result Mixer::mix(std::span<VoiceChannel* const> channels, float* out, int frame_count, double now) {
    std::memset(out, 0, sizeof(float) * 2 * static_cast<std::size_t>(frame_count));
    Result result;
    DeviceTick tick;
    tick.frames_before = m_frames;
    tick.frames = frame_count;
    tick.valid = true;
    tick.time = now;
    for (VoiceChannel* channel : channels) mix_channel(*channel, out, frame_count, tick, result);
    m_frames += frame_count;
    return result;
}

void Mixer::sync(VoiceChannel& channel, std::uint32_t epoch) {
    MixState& state = channel.mix;
    // Read the write index before the marks: had the decoder begun this epoch before writing any of these
    // frames, its Start mark is visible below.
    const std::uint64_t written = channel.frames.write_index();
    while (const StreamMark* mark = channel.marks.peek()) {
        if (mark->epoch == epoch && mark->kind == StreamMark::Kind::Start) {
            channel.frames.discard_until(mark->at);
            state.epoch = epoch;
            state.synced = true;
            state.ended = false;
            state.need_segment = true;
            state.clip_position = mark->clip_start;
            state.lap = 0;
            // Only a resume from (about) where the tail began follows it; a seek elsewhere starts plainly.
            const bool follows_tail = mark->clip_start <= state.tail_end && mark->clip_start > state.tail_end - 1.0;
            if (state.tail_epoch != epoch || !follows_tail) state.tail_epoch = 0;
            channel.marks.pop();
            return;
        }
        if (mark->epoch > epoch) {
            // The main loop has moved on since its command was read: meet that epoch next callback.
            channel.frames.discard_until(mark->at);
            state.synced = false;
            return;
        }
        channel.marks.pop();
    }
    // Everything written so far belongs to epochs that are over.
    channel.frames.discard_until(written);
    state.synced = false;
}

void Mixer::mix_channel(VoiceChannel& channel, float* out, int frame_count, const DeviceTick& tick,
                        Result& result) {
    const VoiceCommand command = decode_command(channel.command.load(std::memory_order_acquire));
    const std::uint32_t epoch = command.epoch;
    const bool playing = command.playing;
    MixState& state = channel.mix;
    const bool breaks_off = state.synced && state.epoch != epoch && !state.ended && state.sounded && !playing;
    if (state.fading_out || breaks_off) {
        // The rest of the buffer the fade ends in stays silent; what comes next starts with the next callback.
        if (fade_out(channel, out, frame_count, tick, command.resumes_pause ? epoch : 0)) state.need_segment = true;
        state.timeline.tick = tick;
        channel.timeline.store(state.timeline);
        return;
    }
    if (!state.synced || state.epoch != epoch) sync(channel, epoch);
    state.sounded = false;

    if (!playing) {
        // Whatever plays next starts a new stretch of the clock.
        state.need_segment = true;
    } else if (state.synced && !state.ended) {
        const float volume = channel.volume.load(std::memory_order_relaxed);
        const double rate = static_cast<double>(m_config.device_rate);
        int done = 0;
        bool dry = false;
        while (done < frame_count) {
            const StreamMark* mark = channel.marks.peek();
            const std::uint64_t read = channel.frames.read_index();
            if (mark != nullptr && mark->at <= read) {
                if (mark->epoch != epoch) break;  // a newer epoch begins here
                if (mark->kind == StreamMark::Kind::End) {
                    if (state.need_segment) begin_segment(state, epoch, tick.frames_before + done);
                    state.timeline.segments[0].last = true;
                    state.ended = true;
                    channel.marks.pop();
                    break;
                }
                if (mark->kind == StreamMark::Kind::Lap) {
                    state.tail_epoch = 0;
                    state.clip_position = mark->clip_start;
                    ++state.lap;
                    state.need_segment = true;
                }
                channel.marks.pop();
                continue;
            }
            std::size_t want = std::min(static_cast<std::size_t>(frame_count - done), m_scratch.size());
            if (mark != nullptr) want = std::min(want, static_cast<std::size_t>(mark->at - read));
            const std::size_t got = channel.frames.read(m_scratch.data(), want);
            if (got == 0) {
                dry = true;
                break;
            }
            if (state.need_segment) begin_segment(state, epoch, tick.frames_before + done);
            float* o = out + 2 * static_cast<std::size_t>(done);
            if (state.tail_epoch == epoch) {
                // Silent up to where the pause's tail ended, then fading in.
                const double from_end = (state.clip_position - state.tail_end) * rate;
                for (std::size_t i = 0; i < got; ++i) {
                    const double into = from_end + static_cast<double>(i);
                    const double ramp = std::clamp((into + 1.0) / m_fade_frames, 0.0, 1.0);
                    const float gain = into < -0.5 ? 0.0f : static_cast<float>(ramp);
                    o[2 * i] += m_scratch[i].left * volume * gain;
                    o[2 * i + 1] += m_scratch[i].right * volume * gain;
                }
                if (from_end + static_cast<double>(got) >= m_fade_frames) state.tail_epoch = 0;
            } else {
                for (std::size_t i = 0; i < got; ++i) {
                    o[2 * i] += m_scratch[i].left * volume;
                    o[2 * i + 1] += m_scratch[i].right * volume;
                }
            }
            state.sounded = true;
            ClockSegment& segment = state.timeline.segments[0];
            segment.frames += static_cast<std::int64_t>(got);
            // From the stretch's start rather than summed buffer by buffer, so no rounding builds up.
            state.clip_position = segment.clip_start + static_cast<double>(segment.frames) / rate;
            done += static_cast<int>(got);
        }
        const bool decoder_finished = channel.fed_to_end.load(std::memory_order_acquire) == epoch;
        if (dry) {
            // The clock holds where the sound broke off and picks up where it comes back.
            state.need_segment = true;
            if (!decoder_finished) ++result.underruns;
        }
        if (!state.ended && !decoder_finished) {
            const auto lead = static_cast<std::int64_t>(channel.frames.available());
            if (result.min_lead_frames < 0 || lead < result.min_lead_frames) result.min_lead_frames = lead;
            if (static_cast<std::size_t>(lead) < m_low_lead) result.wake_decoder = true;
        }
    }
    state.timeline.tick = tick;
    channel.timeline.store(state.timeline);
}

bool Mixer::fade_out(VoiceChannel& channel, float* out, int frame_count, const DeviceTick& tick,
                     std::uint32_t resume_epoch) {
    MixState& state = channel.mix;
    if (!state.fading_out) {
        state.fading_out = true;
        state.fade_left = m_fade_frames;
    }
    const float volume = channel.volume.load(std::memory_order_relaxed);
    const double rate = static_cast<double>(m_config.device_rate);
    int done = 0;
    bool cut = false;  // the stretch ends before the fade does (a lap, its end, a gap)
    while (done < frame_count && state.fade_left > 0) {
        const StreamMark* mark = channel.marks.peek();
        const std::uint64_t read = channel.frames.read_index();
        if (mark != nullptr && mark->at <= read) {
            cut = true;
            break;
        }
        std::size_t want = std::min({static_cast<std::size_t>(frame_count - done),
                                     static_cast<std::size_t>(state.fade_left), m_scratch.size()});
        if (mark != nullptr) want = std::min(want, static_cast<std::size_t>(mark->at - read));
        const std::size_t got = channel.frames.read(m_scratch.data(), want);
        if (got == 0) {
            cut = true;
            break;
        }
        if (state.need_segment) begin_segment(state, state.epoch, tick.frames_before + done);
        float* o = out + 2 * static_cast<std::size_t>(done);
        for (std::size_t i = 0; i < got; ++i) {
            const float gain = static_cast<float>(state.fade_left - static_cast<int>(i)) / m_fade_frames;
            o[2 * i] += m_scratch[i].left * volume * gain;
            o[2 * i + 1] += m_scratch[i].right * volume * gain;
        }
        ClockSegment& segment = state.timeline.segments[0];
        segment.frames += static_cast<std::int64_t>(got);
        state.clip_position = segment.clip_start + static_cast<double>(segment.frames) / rate;
        state.fade_left -= static_cast<int>(got);
        done += static_cast<int>(got);
    }
    if (state.fade_left > 0 && !cut) return false;
    state.fading_out = false;
    state.sounded = false;
    state.tail_epoch = resume_epoch;
    state.tail_end = state.clip_position;
    return true;
}

}  // namespace engine
