// Test helpers: a scratch folder removed after the test, small file writers and a log line collector.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/io/log.h"

namespace test_files {

// Collects the log lines written while it lives, and keeps them off stderr.
class LogCapture {
public:
    LogCapture() {
        engine::log::set_echo(false);
        m_id = engine::log::subscribe([this](engine::LogLevel level, const std::string& line) {
            if (level == engine::LogLevel::Error) errors.push_back(line);
            lines.push_back(line);
        });
    }
    ~LogCapture() {
        engine::log::unsubscribe(m_id);
        engine::log::set_echo(true);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines;
    std::vector<std::string> errors;

private:
    int m_id = 0;
};

class ScratchDir {
public:
    ScratchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tumbleroo-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        m_path = pattern;
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(std::string_view name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

inline void write_file(const std::filesystem::path& path, std::string_view content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An MP3 of silence at least `seconds` long: MPEG-1 Layer III frames (32 kHz, 32 kbit/s, mono, 144 bytes)
// whose side information is all zero, so every frame decodes to 1152 silent samples. For beat maps longer
// than any committed audio file.
inline void write_silent_mp3(const std::filesystem::path& path, double seconds) {
    std::string frame(144, '\0');
    frame[0] = '\xFF';
    frame[1] = '\xFB';
    frame[2] = '\x18';
    frame[3] = '\xC0';
    const auto frames = static_cast<std::size_t>(seconds * 32000.0 / 1152.0) + 1;
    std::string audio;
    audio.reserve(frames * frame.size());
    for (std::size_t i = 0; i < frames; ++i) audio += frame;
    write_file(path, audio);
}

inline std::string test_data(std::string_view name) { return std::string(TUMBLEROO_TEST_DATA) + "/" + std::string(name); }

}  // namespace test_files
