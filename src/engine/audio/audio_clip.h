// Audio clips (a streamed MP3 file or samples held in memory) and the decoders that read them frame by frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

// One sequential reader of a clip's sound, as interleaved float samples in [-1, 1]. A frame is one sample per
// channel. Owned by one thread at a time (the audio thread of the desktop backend, the main loop elsewhere).
class AudioStream {
public:
    virtual ~AudioStream() = default;

    virtual int sample_rate() const = 0;
    virtual int channels() const = 0;

    // Writes up to frame_count frames into out (room for frame_count * channels() floats) and returns how many
    // it wrote; fewer than asked only at the end of the stream (or on a decoding error, which also ends it).
    virtual std::size_t read(float* out, std::size_t frame_count) = 0;

    // Moves to a frame counted from the start (negative counts as 0); past the end, the next read() returns 0
    // and ends the stream. False when the decoder could not move (the stream stays where it was).
    virtual bool seek(std::int64_t frame) = 0;

    // The frame the next read() starts at.
    virtual std::int64_t position() const = 0;

    // True once read() has delivered the last frame.
    virtual bool at_end() const = 0;
};

// What a player plays. A clip is immutable once made, so the main loop may keep it while a decoder thread
// reads a stream opened from it; each stream keeps what it reads from alive on its own.
class AudioClip {
public:
    // Reads the MP3's format and exact length (gapless, the way the game times its beats) without decoding
    // its audio. nullptr and a one-line reason in *error for a missing or broken file.
    static std::shared_ptr<AudioClip> open_mp3(const std::string& path, std::string* error = nullptr);

    // As open_mp3 for a file this clip takes over, such as a download: the file is deleted once the clip and
    // every stream opened from it are gone (and at once when it does not open).
    static std::shared_ptr<AudioClip> open_downloaded_mp3(const std::string& path, std::string name,
                                                          std::string* error = nullptr);

    // A RIFF WAV of 16-bit PCM, read whole into memory (sound effects are short).
    static std::shared_ptr<AudioClip> open_wav(const std::string& path, std::string* error = nullptr);
    static std::shared_ptr<AudioClip> from_wav_bytes(std::string name, std::span<const std::uint8_t> bytes,
                                                     std::string* error = nullptr);

    // A clip of interleaved samples in memory; the sample count is rounded down to whole frames.
    // sample_rate and channels must be positive.
    static std::shared_ptr<AudioClip> from_samples(std::string name, int sample_rate, int channels,
                                                   std::vector<float> interleaved);

    // A clip whose sound the platform itself decoded and keeps (the browser's audio buffers): only its format
    // and length are known here, and open_stream() has nothing to read.
    static std::shared_ptr<AudioClip> held_by_platform(std::string name, int sample_rate, int channels,
                                                       std::int64_t length);

    // The file name without folder and extension ("Nameid" for a song), or the name given.
    const std::string& name() const { return m_name; }
    int sample_rate() const { return m_sample_rate; }
    int channels() const { return m_channels; }
    // Frames (samples per channel).
    std::int64_t length_samples() const { return m_length; }
    double length_seconds() const;
    // True for a clip decoded while it plays, false for one held in memory.
    bool is_streamed() const { return m_samples == nullptr; }

    // A new decoder at frame 0, independent of every other stream of this clip. nullptr and a reason in *error
    // when the file can no longer be opened.
    std::unique_ptr<AudioStream> open_stream(std::string* error = nullptr) const;

    struct Private;  // lets make_shared reach the constructor while keeping it out of public use
    AudioClip(const Private&, std::string name, int sample_rate, int channels, std::int64_t length);

private:
    std::string m_name;
    int m_sample_rate = 0;
    int m_channels = 0;
    std::int64_t m_length = 0;
    // At most one of the two is set (neither for a clip the platform holds).
    std::shared_ptr<const std::string> m_file;  // MP3 path; its deleter removes a downloaded file
    std::shared_ptr<const std::vector<float>> m_samples;
};

}  // namespace engine
