// Audio clips: MP3 files opened for streaming, WAV files and synthetic samples held in memory.
#include "engine/audio/audio_clip.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <fmt/format.h>

#include "engine/audio/mp3_stream.h"

namespace engine {

// Builds clips from MP3 files, WAV bytes or plain samples and hands out independent readers for
// them. An MP3 clip keeps its path and length, and each open_stream() starts a new Mp3Stream on
// that path. WAV data is turned into floats by from_wav_bytes() and ends in from_samples(), whose
// vector is shared by the SampleStreams opened on the clip. Opening a file or parsing WAV bytes
// reports failure as nullptr with a reason in the optional error string, while from_samples()
// aborts on bad arguments.
struct AudioClip::Private {};

namespace {

// Reads a clip held in memory; shares the samples with the clip, so either may go first.
class SampleStream final : public AudioStream {
public:
    // The length is counted through the member, because the parameter has been moved from by then;
    // this relies on m_samples being declared before m_length.
    SampleStream(std::shared_ptr<const std::vector<float>> samples, int sample_rate, int channels)
        : m_samples(std::move(samples)), m_sample_rate(sample_rate), m_channels(channels),
          m_length(static_cast<std::int64_t>(m_samples->size()) / channels) {}

    int sample_rate() const override { return m_sample_rate; }
    int channels() const override { return m_channels; }

    // With 10 frames left, asking for 20 copies 10 and sets m_ended. Asking for exactly 10 leaves
    // m_ended false until the next read returns 0.
    std::size_t read(float* out, std::size_t frame_count) override {
        const auto left = static_cast<std::size_t>(std::max<std::int64_t>(0, m_length - m_position));
        const std::size_t frames = std::min(frame_count, left);
        const auto first = static_cast<std::size_t>(m_position) * static_cast<std::size_t>(m_channels);
        std::copy_n(m_samples->data() + first, frames * static_cast<std::size_t>(m_channels), out);
        m_position += static_cast<std::int64_t>(frames);
        if (frames < frame_count) m_ended = true;
        return frames;
    }

    bool seek(std::int64_t frame) override {
        m_position = std::clamp<std::int64_t>(frame, 0, m_length);
        m_ended = false;
        return true;
    }

    std::int64_t position() const override { return m_position; }
    // Like the MP3 decoder: the end shows once a read has come up short.
    bool at_end() const override { return m_ended; }

private:
    std::shared_ptr<const std::vector<float>> m_samples;
    int m_sample_rate;
    int m_channels;
    std::int64_t m_length;
    std::int64_t m_position = 0;
    bool m_ended = false;
};

std::string clip_name(const std::string& path) { return std::filesystem::path(path).stem().string(); }

// Built byte by byte, so neither the host's byte order nor the alignment of p matters: 44 AC 00 00
// in hex gives 44100.
std::uint32_t le32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}
std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

constexpr std::uint16_t k_wave_pcm = 1;
constexpr std::uint16_t k_wave_extensible = 0xFFFE;

}  // namespace

AudioClip::AudioClip(const Private&, std::string name, int sample_rate, int channels, std::int64_t length)
    : m_name(std::move(name)), m_sample_rate(sample_rate), m_channels(channels), m_length(length) {}

double AudioClip::length_seconds() const {
    return m_sample_rate > 0 ? static_cast<double>(m_length) / m_sample_rate : 0.0;
}

std::shared_ptr<AudioClip> AudioClip::open_mp3(const std::string& path, std::string* error) {
    auto file = std::make_shared<const std::string>(path);
    auto probe = Mp3Stream::open(path, error);
    if (!probe) return nullptr;
    // The probe is used only for the format and this length, and is closed on return. A failed
    // scan gives -1, so the check below covers both failure and an empty file.
    const std::int64_t length = probe->scan_length();
    if (length <= 0) {
        if (error) *error = "no MP3 audio in " + path;
        return nullptr;
    }
    auto clip = std::make_shared<AudioClip>(Private{}, clip_name(path), probe->sample_rate(), probe->channels(), length);
    clip->m_file = std::move(file);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::open_downloaded_mp3(const std::string& path, std::string name,
                                                          std::string* error) {
    auto clip = open_mp3(path, error);
    if (!clip) {
        std::remove(path.c_str());
        return nullptr;
    }
    clip->m_name = std::move(name);
    // Replaces the plain path from open_mp3() with one whose deleter removes the file.
    // open_stream() passes this same pointer to its streams, so deletion waits for the last
    // holder.
    clip->m_file = std::shared_ptr<const std::string>(new std::string(path), [](const std::string* p) {
        std::remove(p->c_str());
        delete p;
    });
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::open_wav(const std::string& path, std::string* error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        if (error) *error = "file not found: " + path;
        return nullptr;
    }
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        if (error) *error = "cannot read " + path;
        return nullptr;
    }
    // A local reason lets the path be added to it, and works when the caller passed no error
    // string.
    std::string reason;
    auto clip = from_wav_bytes(clip_name(path), bytes, &reason);
    if (!clip && error) *error = reason + ": " + path;
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::from_wav_bytes(std::string name, std::span<const std::uint8_t> bytes,
                                                     std::string* error) {
    auto fail = [&](const char* text) {
        if (error) *error = text;
        return std::shared_ptr<AudioClip>{};
    };
    const std::uint8_t* base = bytes.data();
    const std::size_t size = bytes.size();
    if (size < 12 || std::memcmp(base, "RIFF", 4) != 0 || std::memcmp(base + 8, "WAVE", 4) != 0) {
        return fail("not a WAV file");
    }
    std::uint16_t format = 0, channels = 0, bits = 0;
    std::uint32_t rate = 0;
    bool have_format = false;
    const std::uint8_t* data = nullptr;
    std::size_t data_size = 0;
    std::size_t pos = 12;
    // The condition guarantees a whole chunk header, and so that size - body below cannot wrap
    // around.
    while (pos + 8 <= size) {
        const std::uint8_t* chunk = base + pos;
        const std::size_t declared = le32(chunk + 4);
        const std::size_t body = pos + 8;
        // A writer that was cut off leaves a chunk longer than the file: take what is there.
        const std::size_t available = std::min(declared, size - body);
        // Offsets count from the chunk's start, so its 8-byte header is included: the bit depth at
        // 22 is byte 14 of the body.
        if (std::memcmp(chunk, "fmt ", 4) == 0 && available >= 16) {
            format = le16(chunk + 8);
            channels = le16(chunk + 10);
            rate = le32(chunk + 12);
            bits = le16(chunk + 22);
            // The extensible form keeps the real format code in the first two bytes of its
            // sub-format, at body offset 24, hence the need for 26 bytes.
            if (format == k_wave_extensible && available >= 26) format = le16(chunk + 32);
            have_format = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            data = chunk + 8;
            data_size = available;
        }
        // A chunk declaring 5 bytes moves pos on by 8 + 5 + 1 = 14.
        pos = body + declared + (declared & 1);  // chunks are padded to even sizes
    }
    if (!have_format || data == nullptr) return fail("WAV file without format or data");
    if (format != k_wave_pcm || bits != 16) return fail("unsupported WAV format (only 16-bit PCM is read)");
    // Zero channels would divide by zero below, and the upper limit on the rate lets it fit an
    // int.
    if (channels == 0 || channels > 8 || rate == 0 || rate > 768000) return fail("WAV file with a bad format");

    // Rounds down to whole frames: 10 bytes of stereo make 2 frames, and the last 2 bytes are
    // never read.
    const std::size_t frames = data_size / (2u * channels);
    std::vector<float> samples(frames * channels);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // The cast to int16_t restores the sign: 0x8000 becomes -32768 and so -1.0, while 32767
        // lands just below 1.0.
        samples[i] = static_cast<float>(static_cast<std::int16_t>(le16(data + 2 * i))) / 32768.0f;
    }
    return from_samples(std::move(name), static_cast<int>(rate), channels, std::move(samples));
}

std::shared_ptr<AudioClip> AudioClip::from_samples(std::string name, int sample_rate, int channels,
                                                   std::vector<float> interleaved) {
    if (sample_rate <= 0 || channels <= 0) {
        std::fprintf(stderr, "AudioClip::from_samples: sample_rate and channels must be positive\n");
        std::abort();
    }
    // Seven samples in two channels are cut to six, giving a length of 3 frames.
    interleaved.resize(interleaved.size() - interleaved.size() % static_cast<std::size_t>(channels));
    const auto length = static_cast<std::int64_t>(interleaved.size()) / channels;
    auto clip = std::make_shared<AudioClip>(Private{}, std::move(name), sample_rate, channels, length);
    clip->m_samples = std::make_shared<const std::vector<float>>(std::move(interleaved));
    return clip;
}

// Leaves both m_file and m_samples empty, which is how open_stream() recognises such a clip.
std::shared_ptr<AudioClip> AudioClip::held_by_platform(std::string name, int sample_rate, int channels,
                                                       std::int64_t length) {
    return std::make_shared<AudioClip>(Private{}, std::move(name), sample_rate, channels, length);
}

std::unique_ptr<AudioStream> AudioClip::open_stream(std::string* error) const {
    if (m_samples) return std::make_unique<SampleStream>(m_samples, m_sample_rate, m_channels);
    if (!m_file) {
        if (error) *error = "the sound of " + m_name + " is held by the platform";
        return nullptr;
    }
    auto stream = Mp3Stream::open(*m_file, error);
    if (!stream) return nullptr;
    stream->keep_alive(m_file);
    return stream;
}

}  // namespace engine
