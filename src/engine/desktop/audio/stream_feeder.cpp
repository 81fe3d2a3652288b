// Decoding ahead for one voice: stream, seek, loop, convert to stereo and resample linearly to the device rate.
#include "engine/desktop/audio/stream_feeder.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "engine/audio/audio_clip.h"
#include "engine/desktop/audio/voice_channel.h"
#include "engine/core/log.h"

namespace engine {

StreamFeeder::StreamFeeder() {
    m_out.resize(k_chunk);
    m_source.reserve(2 * k_chunk);
}

StreamFeeder::~StreamFeeder() = default;

bool StreamFeeder::open(const FeedRequest& request, int device_rate) {
    m_clip_serial = request.clip_serial;
    m_epoch = 0;  // whatever was asked, the new stream starts a new epoch
    m_done = true;
    m_stream.reset();
    if (!request.clip) return false;
    std::string error;
    m_stream = request.clip->open_stream(&error);
    if (!m_stream) {
        log::error(fmt::format("cannot play '{}': {}", request.clip->name(), error));
        return false;
    }
    m_channels = std::max(1, m_stream->channels());
    m_rate = std::max(1, m_stream->sample_rate());
    m_step = static_cast<double>(m_rate) / static_cast<double>(device_rate);
    m_decoded.resize(k_chunk * static_cast<std::size_t>(m_channels));
    return true;
}

void StreamFeeder::restart_source() {
    m_source.clear();
    m_head = 0;
    m_fraction = 0.0;
    m_source_ended = false;
}

void StreamFeeder::end_epoch(VoiceChannel& channel) {
    StreamMark end;
    end.at = channel.frames.write_index();
    end.epoch = m_epoch;
    end.kind = StreamMark::Kind::End;
    channel.marks.push(end);
    channel.fed_to_end.store(m_epoch, std::memory_order_release);
    m_done = true;
}

bool StreamFeeder::begin_epoch(VoiceChannel& channel, const FeedRequest& request) {
    // Room for the Start mark and, for a stream that cannot play, the End mark right after it.
    if (channel.marks.free_space() < 2) return false;
    double start = std::max(0.0, request.start_seconds);
    bool playable = m_stream != nullptr;
    if (playable) {
        const auto frame = static_cast<std::int64_t>(std::llround(start * m_rate));
        if (m_stream->seek(frame)) {
            start = static_cast<double>(m_stream->position()) / m_rate;
        } else {
            log::error(fmt::format("cannot seek '{}' to {:.3f} s", request.clip->name(), start));
            playable = false;
        }
        restart_source();
    }
    StreamMark mark;
    mark.at = channel.frames.write_index();
    mark.clip_start = start;
    mark.epoch = request.epoch;
    mark.kind = StreamMark::Kind::Start;
    channel.marks.push(mark);
    m_epoch = request.epoch;
    m_done = false;
    // A voice whose clip cannot be read plays out at once: it stops and rewinds like one that finished.
    if (!playable) end_epoch(channel);
    return true;
}

bool StreamFeeder::fill(VoiceChannel& channel, const FeedRequest& request, std::size_t lead_frames,
                        int device_rate) {
    if (request.clip_serial != m_clip_serial) open(request, device_rate);
    if (!request.clip) {
        m_epoch = request.epoch;
        return false;
    }
    bool wrote = false;
    if (request.epoch != m_epoch) {
        if (!begin_epoch(channel, request)) return false;
        wrote = true;
    }
    bool lap_was_empty = false;
    while (!m_done) {
        const std::size_t buffered =
            static_cast<std::size_t>(channel.frames.write_index() - channel.frames.read_index());
        if (buffered >= lead_frames) break;
        // Whatever this step meets at the end of the clip needs a mark.
        if (channel.marks.free_space() == 0) break;
        const std::size_t want = std::min({k_chunk, channel.frames.free_space(), lead_frames - buffered});
        if (want == 0) break;
        const std::size_t got = produce(m_out.data(), want);
        channel.frames.write(m_out.data(), got);
        wrote = true;
        if (got == want) {
            lap_was_empty = false;
            continue;
        }
        // The clip is over. A clip with no frames at all cannot loop.
        const bool empty_lap = lap_was_empty && got == 0;
        if (request.loop && !empty_lap && m_stream->seek(0)) {
            restart_source();
            StreamMark lap;
            lap.at = channel.frames.write_index();
            lap.clip_start = 0.0;
            lap.epoch = m_epoch;
            lap.kind = StreamMark::Kind::Lap;
            channel.marks.push(lap);
            lap_was_empty = true;
        } else {
            end_epoch(channel);
        }
    }
    return wrote;
}

void StreamFeeder::read_source() {
    const std::size_t got = m_stream->read(m_decoded.data(), k_chunk);
    if (got < k_chunk) m_source_ended = true;
    // Drop what is used up. Downsampling may have stepped past the end of what was read: that much of the
    // new frames is skipped, by keeping the rest of m_head.
    const std::size_t used = std::min(m_head, m_source.size());
    m_source.erase(m_source.begin(), m_source.begin() + static_cast<std::ptrdiff_t>(used));
    m_head -= used;
    const auto channels = static_cast<std::size_t>(m_channels);
    for (std::size_t i = 0; i < got; ++i) {
        const float* s = &m_decoded[i * channels];
        // Mono goes to both sides; beyond stereo only the front pair is kept.
        m_source.push_back(channels == 1 ? StereoFrame{s[0], s[0]} : StereoFrame{s[0], s[1]});
    }
}

std::size_t StreamFeeder::produce(StereoFrame* out, std::size_t count) {
    count = std::min(count, k_chunk);
    if (m_step == 1.0) {
        // Same rate: the frames pass through untouched, so a clip plays sample-exact.
        const std::size_t got = m_stream->read(m_decoded.data(), count);
        const auto channels = static_cast<std::size_t>(m_channels);
        for (std::size_t i = 0; i < got; ++i) {
            const float* s = &m_decoded[i * channels];
            out[i] = channels == 1 ? StereoFrame{s[0], s[0]} : StereoFrame{s[0], s[1]};
        }
        return got;
    }
    std::size_t made = 0;
    while (made < count) {
        const std::size_t left = m_source.size() > m_head ? m_source.size() - m_head : 0;
        if (left < 2 && !m_source_ended) {
            read_source();
            continue;
        }
        if (left == 0) break;
        const StereoFrame a = m_source[m_head];
        const StereoFrame b = left >= 2 ? m_source[m_head + 1] : a;  // the last frame holds
        const auto f = static_cast<float>(m_fraction);
        out[made++] = {a.left + (b.left - a.left) * f, a.right + (b.right - a.right) * f};
        m_fraction += m_step;
        const double whole = std::floor(m_fraction);
        m_fraction -= whole;
        m_head += static_cast<std::size_t>(whole);
    }
    return made;
}

}  // namespace engine
