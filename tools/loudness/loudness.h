// Loudness of the shipped songs: EBU R 128 integrated loudness and true peak (libebur128), and the mastering
// step that brings a rendered song to one loudness under a true-peak ceiling.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace loudness {

// Interleaved float samples, full scale at +-1.
struct Pcm {
    int sample_rate = 0;
    int channels = 0;
    std::vector<float> samples;

    std::size_t frames() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
    double seconds() const { return sample_rate > 0 ? static_cast<double>(frames()) / sample_rate : 0.0; }
};

struct Measure {
    double integrated_lufs = 0;  // -inf for silence
    double true_peak_dbtp = 0;   // highest of the channels, 4x oversampled
    double range_lu = 0;         // loudness range: how much the song moves between quiet and loud parts
};

std::optional<Measure> measure(const Pcm& pcm, std::string* error = nullptr);

// Decodes an MP3 the way the game plays it (the engine's gapless decoder).
std::optional<Pcm> read_mp3(const std::string& path, std::string* error = nullptr);
// 16-bit PCM or 32-bit float WAV.
std::optional<Pcm> read_wav(const std::string& path, std::string* error = nullptr);
bool write_wav16(const std::string& path, const Pcm& pcm, std::string* error = nullptr);
// By the file's extension: .mp3 or .wav.
std::optional<Pcm> read_audio(const std::string& path, std::string* error = nullptr);

struct MasterSettings {
    double target_lufs = -14.0;
    double ceiling_dbtp = -2.0;     // below the shipped limit: the MP3 encoder adds a few tenths of a dB
    double attack_ms = 3.0;         // the limiter starts taking a peak down this long before it arrives
    double release_db_per_s = 40.0; // and lets go at this rate afterwards
};

struct MasterReport {
    double gain_db = 0;          // make-up gain before the limiter
    double max_reduction_db = 0; // deepest cut of the limiter
    double limited_share = 0;    // share of the time the limiter cuts more than 3 dB
    Measure result;
};

// Gain towards the target loudness and a look-ahead true-peak limiter, repeated until the limited song meets
// the target. Offline, the limiter sees the peaks coming without delaying the audio: every note stays on its time.
std::optional<MasterReport> master(Pcm& pcm, const MasterSettings& settings, std::string* error = nullptr);

}  // namespace loudness
