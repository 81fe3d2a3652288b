// An MP3 decoder on libmpg123: one handle per stream, reading the file as it goes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/audio/audio_clip.h"

struct mpg123_handle_struct;

namespace engine {

// Decodes to interleaved float at the file's own rate and channel count, gapless (encoder delay and padding
// trimmed), so frame n is sample n of the source the beat times were taken from.
class Mp3Stream final : public AudioStream {
public:
    // nullptr and a one-line reason in *error for a missing file or one with no MP3 audio in it.
    static std::unique_ptr<Mp3Stream> open(const std::string& path, std::string* error = nullptr);

    ~Mp3Stream() override;
    Mp3Stream(const Mp3Stream&) = delete;
    Mp3Stream& operator=(const Mp3Stream&) = delete;

    int sample_rate() const override { return m_sample_rate; }
    int channels() const override { return m_channels; }
    std::size_t read(float* out, std::size_t frame_count) override;
    bool seek(std::int64_t frame) override;
    std::int64_t position() const override { return m_position; }
    bool at_end() const override { return m_ended; }

    // Exact frame count: reads every frame header of the file (no decoding), once per file in a process (the
    // length is kept by path, size and time of change). Negative when unknown.
    std::int64_t scan_length();

    // Keeps `owner` (for example a downloaded file's guard) alive as long as this stream.
    void keep_alive(std::shared_ptr<const void> owner) { m_keep_alive = std::move(owner); }

private:
    Mp3Stream(mpg123_handle_struct* handle, std::FILE* file, std::string path, int sample_rate, int channels);

    mpg123_handle_struct* m_handle = nullptr;
    std::FILE* m_file = nullptr;  // read through a buffer of its own
    std::unique_ptr<char[]> m_buffer;
    std::string m_path;
    int m_sample_rate = 0;
    int m_channels = 0;
    std::int64_t m_position = 0;
    bool m_ended = false;
    std::shared_ptr<const void> m_keep_alive;
};

}  // namespace engine
