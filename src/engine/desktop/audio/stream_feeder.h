// The decoder thread's side of one voice: reads the clip's stream, converts it to stereo at the device rate
// and keeps the voice's ring ahead of the callback.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class AudioStream;
class VoiceChannel;
struct FeedRequest;

// One frame as the device takes it.
struct StereoFrame {
    float left = 0.0f;
    float right = 0.0f;
};

class StreamFeeder {
public:
    // Frames decoded per step: small enough that a freshly started voice gets its first frames quickly.
    static constexpr std::size_t k_chunk = 4096;

    StreamFeeder();
    ~StreamFeeder();
    StreamFeeder(const StreamFeeder&) = delete;
    StreamFeeder& operator=(const StreamFeeder&) = delete;

    // Brings the channel's ring to `lead_frames` ahead of the callback as `request` asks: a fresh stream for
    // a new clip, a seek and a Start mark for a new epoch, a Lap mark where a looping clip starts over, an End
    // mark where it does not. Decoder thread only. True when it wrote anything.
    bool fill(VoiceChannel& channel, const FeedRequest& request, std::size_t lead_frames, int device_rate);

private:
    bool open(const FeedRequest& request, int device_rate);
    bool begin_epoch(VoiceChannel& channel, const FeedRequest& request);
    void end_epoch(VoiceChannel& channel);
    void restart_source();
    // Up to `count` frames (at most k_chunk) at the device rate; fewer only at the end of the clip.
    std::size_t produce(StereoFrame* out, std::size_t count);
    void read_source();

    std::unique_ptr<AudioStream> m_stream;
    std::uint64_t m_clip_serial = 0;
    std::uint32_t m_epoch = 0;
    bool m_done = true;  // the End mark of m_epoch is written
    int m_channels = 0;
    int m_rate = 0;
    double m_step = 1.0;  // clip frames per device frame
    // Linear resampling: clip frames read but not used up, and the place between m_source[m_head] and the
    // next one where the next device frame falls.
    std::vector<StereoFrame> m_source;
    std::size_t m_head = 0;
    double m_fraction = 0.0;
    bool m_source_ended = false;
    std::vector<float> m_decoded;
    std::vector<StereoFrame> m_out;
};

}  // namespace engine
