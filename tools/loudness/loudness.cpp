// EBU R 128 measurement on libebur128, WAV in and out, and the mastering step (gain + true-peak limiter).
#include "loudness.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <fstream>
#include <iterator>
#include <memory>

#include <ebur128.h>

#include "engine/audio/mp3_stream.h"

namespace loudness {
namespace {

// T cannot be deduced from the arguments, so callers name it. A null error pointer just drops the
// text, and the empty result lets callers fail in one return statement.
template <typename T>
std::optional<T> fail(std::string* error, std::string text) {
    if (error) *error = std::move(text);
    return std::nullopt;
}

// Zero becomes minus infinity, which limiter_gain depends on: a silent frame then needs no cut.
double to_db(double linear) { return linear > 0 ? 20.0 * std::log10(linear) : -HUGE_VAL; }
double from_db(double db) { return std::pow(10.0, db / 20.0); }

// Reads n bytes, at most 4, lowest first: 44 AC (hex) gives 0xAC44 = 44100. There is no bounds
// check, so callers make sure that at + n lies within b. The cast to uint8_t keeps bytes above
// 0x7F from being sign-extended into the higher bits.
std::uint32_t le(const std::string& b, std::size_t at, int n) {
    std::uint32_t v = 0;
    for (int k = n - 1; k >= 0; --k) v = v << 8 | static_cast<std::uint8_t>(b[at + static_cast<std::size_t>(k)]);
    return v;
}

// The counterpart of le: appends the low n bytes of v, lowest first.
void put_le(std::string& b, std::uint32_t v, int n) {
    for (int k = 0; k < n; ++k) b.push_back(static_cast<char>((v >> (8 * k)) & 0xFF));
}

// Highest level of each frame with three points between it and the next (4x oversampling, windowed sinc),
// over all channels: the peaks a converter or the MP3 decoder would make, which the sample values miss.
std::vector<float> frame_peaks(const Pcm& pcm) {
    constexpr int k_taps = 12;  // each side of the interpolated point
    constexpr int k_phases = 4;
    float kernel[k_phases][2 * k_taps];
    // Phase 0 is the sample itself, which is read directly below, so its row stays unset and must
    // not be used. Skipping it also keeps x from being 0, where the sinc would divide 0 by 0.
    for (int p = 1; p < k_phases; ++p) {
        const double frac = static_cast<double>(p) / k_phases;
        for (int t = 0; t < 2 * k_taps; ++t) {
            // For p = 1 the distances run from -11.25 (t = 0) to 11.75 (t = 23). The window
            // reaches zero only at 12.5, so each tap keeps some weight.
            const double x = (t - k_taps + 1) - frac;  // distance from the sample to the point
            const double sinc = std::sin(M_PI * x) / (M_PI * x);
            const double window = 0.5 + 0.5 * std::cos(M_PI * x / (k_taps + 0.5));
            kernel[p][t] = static_cast<float>(sinc * window);
        }
    }
    const std::size_t frames = pcm.frames();
    const auto ch = static_cast<std::size_t>(pcm.channels);
    std::vector<float> peaks(frames, 0.0f);
    for (std::size_t i = 0; i < frames; ++i) {
        float peak = 0;
        for (std::size_t c = 0; c < ch; ++c) {
            peak = std::max(peak, std::fabs(pcm.samples[i * ch + c]));
            // Interpolation needs frames i - 11 to i + 12. The first 11 and last 12 frames lack
            // them and count with their sample values only, as does a whole clip shorter than 24
            // frames.
            if (i + 1 < static_cast<std::size_t>(k_taps) || i + k_taps >= frames) continue;
            // base is the earliest of the 24 samples of this channel. Steps of ch stay in the
            // channel; tap 11 falls on frame i and tap 12 on the next.
            const float* base = &pcm.samples[(i + 1 - k_taps) * ch + c];
            for (int p = 1; p < k_phases; ++p) {
                float acc = 0;
                for (int t = 0; t < 2 * k_taps; ++t) acc += kernel[p][t] * base[static_cast<std::size_t>(t) * ch];
                peak = std::max(peak, std::fabs(acc));
            }
        }
        peaks[i] = peak;
    }
    return peaks;
}

// Gain in dB per frame that keeps every peak (already scaled by the make-up gain) under the ceiling. A sliding
// minimum that looks ahead by two attack lengths, averaged over one attack length, never exceeds what a frame
// needs and bends smoothly into each cut; the release then limits how fast the gain may come back.
std::vector<float> limiter_gain(const std::vector<float>& peaks, double gain_db, double ceiling_db,
                                std::size_t attack, double release_per_frame) {
    const std::size_t n = peaks.size();
    std::vector<float> need(n);
    for (std::size_t i = 0; i < n; ++i) {
        // Never above 0, as the limiter only cuts. A peak of 1.0 (0 dB) with 4 dB of gain and a
        // ceiling of -2 needs -6 dB.
        need[i] = static_cast<float>(std::min(0.0, ceiling_db - (to_db(peaks[i]) + gain_db)));
    }
    std::vector<float> held(n);
    // Each index enters and leaves once, so the whole pass is linear in n however long the attack
    // is.
    std::deque<std::size_t> window;  // indices of need[] with increasing values: the front is the minimum
    std::size_t next = 0;
    for (std::size_t i = 0; i < n; ++i) {
        for (; next < n && next <= i + 2 * attack; ++next) {
            while (!window.empty() && need[window.back()] >= need[next]) window.pop_back();
            window.push_back(next);
        }
        while (window.front() < i) window.pop_front();
        held[i] = need[window.front()];
    }
    std::vector<float> gain(n);
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // Running mean over held[i - attack] to held[i]. Frame i lies in the look-ahead of each of
        // these, so none is above need[i] and neither is their mean. A lone peak at frame P
        // reaches its full cut at P - attack and keeps it until P.
        sum += held[i];
        if (i > attack) sum -= held[i - attack - 1];
        // The first frames have fewer values behind them, so the divisor grows from 1 to attack +
        // 1.
        const std::size_t count = std::min(i, attack) + 1;
        gain[i] = static_cast<float>(sum / static_cast<double>(count));
    }
    // This pass can only lower the gain, so the ceiling still holds. It must run forwards, since
    // each frame builds on the limited value before it. At 40 dB per second a 6 dB cut takes 0.15
    // s to fade.
    for (std::size_t i = 1; i < n; ++i) {
        gain[i] = std::min(gain[i], static_cast<float>(gain[i - 1] + release_per_frame));
    }
    return gain;
}

}  // namespace

// Silence is no error here: its loudness comes out as minus infinity, and master checks for that
// itself.
std::optional<Measure> measure(const Pcm& pcm, std::string* error) {
    if (pcm.channels <= 0 || pcm.sample_rate <= 0 || pcm.frames() == 0) return fail<Measure>(error, "no audio");
    // ebur128_destroy takes the address of the pointer, so a small lambda adapts it to what
    // unique_ptr calls. The mode flags must cover each value asked for below.
    std::unique_ptr<ebur128_state, void (*)(ebur128_state*)> state(
        ebur128_init(static_cast<unsigned>(pcm.channels), static_cast<unsigned long>(pcm.sample_rate),
                     EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK | EBUR128_MODE_LRA),
        [](ebur128_state* s) { ebur128_destroy(&s); });
    if (!state) return fail<Measure>(error, "libebur128 cannot measure this format");
    if (ebur128_add_frames_float(state.get(), pcm.samples.data(), pcm.frames()) != EBUR128_SUCCESS) {
        return fail<Measure>(error, "libebur128 rejected the samples");
    }
    Measure m;
    double peak = 0;
    for (unsigned c = 0; c < static_cast<unsigned>(pcm.channels); ++c) {
        double p = 0;
        // The library gives the true peak as a linear value per channel, so the highest is picked
        // first and turned into dB once.
        ebur128_true_peak(state.get(), c, &p);
        peak = std::max(peak, p);
    }
    ebur128_loudness_global(state.get(), &m.integrated_lufs);
    ebur128_loudness_range(state.get(), &m.range_lu);
    m.true_peak_dbtp = to_db(peak);
    return m;
}

std::optional<Pcm> read_mp3(const std::string& path, std::string* error) {
    auto stream = engine::Mp3Stream::open(path, error);
    if (!stream) return std::nullopt;
    Pcm pcm;
    pcm.sample_rate = stream->sample_rate();
    pcm.channels = stream->channels();
    // read counts in frames, while the buffer and the insert below count in single samples, hence
    // the factor of channels.
    std::vector<float> block(4096 * static_cast<std::size_t>(pcm.channels));
    while (!stream->at_end()) {
        const std::size_t got = stream->read(block.data(), 4096);
        // Ends the loop when the stream delivers nothing without reporting its end; otherwise it
        // would spin forever.
        if (got == 0) break;
        pcm.samples.insert(pcm.samples.end(), block.begin(),
                           block.begin() + static_cast<std::ptrdiff_t>(got * static_cast<std::size_t>(pcm.channels)));
    }
    if (pcm.frames() == 0) return fail<Pcm>(error, path + ": no audio decoded");
    return pcm;
}

// Loads the whole file and walks its chunks, skipping unknown ones, and returns at the first data
// chunk. The format chunk has to come before it, as it decides how the samples are read.
std::optional<Pcm> read_wav(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail<Pcm>(error, "cannot open " + path);
    const std::string b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) {
        return fail<Pcm>(error, path + ": not a WAV file");
    }
    Pcm pcm;
    // Zero means no format chunk was seen yet, so a data chunk that comes first matches neither
    // sample type and is refused.
    int format = 0, bits = 0;
    for (std::size_t pos = 12; pos + 8 <= b.size();) {
        const std::uint32_t size = le(b, pos + 4, 4);
        const std::size_t body = pos + 8;
        if (b.compare(pos, 4, "fmt ") == 0 && body + 16 <= b.size()) {
            format = static_cast<int>(le(b, body, 2));
            pcm.channels = static_cast<int>(le(b, body + 2, 2));
            pcm.sample_rate = static_cast<int>(le(b, body + 4, 4));
            bits = static_cast<int>(le(b, body + 14, 2));
            // 0xFFFE is the extensible WAV tag; the real format code is in the first two bytes of
            // the sub-format, 24 bytes into the chunk.
            if (format == 0xFFFE && size >= 26 && body + 26 <= b.size()) format = static_cast<int>(le(b, body + 24, 2));
        } else if (b.compare(pos, 4, "data") == 0) {
            // A size larger than the rest of the file is cut to what is there, so a truncated file
            // still gives its samples.
            const std::size_t bytes = std::min<std::size_t>(size, b.size() - body);
            if (format == 3 && bits == 32) {
                pcm.samples.resize(bytes / 4);
                std::memcpy(pcm.samples.data(), b.data() + body, pcm.samples.size() * 4);
            } else if (format == 1 && bits == 16) {
                pcm.samples.resize(bytes / 2);
                for (std::size_t i = 0; i < pcm.samples.size(); ++i) {
                    // The cast to int16_t restores the sign: bytes FF FF are 65535 unsigned but -1
                    // as a sample. Dividing by 32768 maps the lowest value to exactly -1.0.
                    pcm.samples[i] = static_cast<float>(static_cast<std::int16_t>(le(b, body + 2 * i, 2))) / 32768.0f;
                }
            } else {
                return fail<Pcm>(error, path + ": only 16-bit PCM and 32-bit float WAV are read");
            }
            if (pcm.channels <= 0 || pcm.sample_rate <= 0) return fail<Pcm>(error, path + ": data before format");
            return pcm;
        }
        // Chunks start at even offsets: after a body of 5 bytes comes one byte of padding that its
        // size leaves out.
        pos = body + size + (size & 1);
    }
    return fail<Pcm>(error, path + ": no audio data");
}

bool write_wav16(const std::string& path, const Pcm& pcm, std::string* error) {
    const auto data_bytes = static_cast<std::uint32_t>(pcm.samples.size() * 2);
    std::string b = "RIFF";
    // The RIFF size counts what follows this field: 4 bytes of WAVE, 24 of format chunk and 8 of
    // data header make 36, plus the samples.
    put_le(b, 36 + data_bytes, 4);
    b += "WAVEfmt ";
    put_le(b, 16, 4);
    put_le(b, 1, 2);
    put_le(b, static_cast<std::uint32_t>(pcm.channels), 2);
    put_le(b, static_cast<std::uint32_t>(pcm.sample_rate), 4);
    put_le(b, static_cast<std::uint32_t>(pcm.sample_rate * pcm.channels * 2), 4);
    put_le(b, static_cast<std::uint32_t>(pcm.channels * 2), 2);
    put_le(b, 16, 2);
    b += "data";
    put_le(b, data_bytes, 4);
    // Triangular dither from a fixed seed: no truncation distortion in fades, and the same bytes on every run.
    std::uint32_t seed = 0x1234567u;
    auto uniform = [&] {
        seed = seed * 1664525u + 1013904223u;
        // The top 24 bits fit a float exactly and give a value from 0 to just under 1. The
        // difference of two such draws lies between -1 and 1 and is most often near 0.
        return static_cast<float>(seed >> 8) / 16777216.0f;
    };
    for (float s : pcm.samples) {
        const float v = s * 32767.0f + (uniform() - uniform());
        // Clamping comes after the dither, which can push a full-scale sample past 32767 and would
        // make it wrap to a negative value.
        put_le(b, static_cast<std::uint16_t>(static_cast<std::int16_t>(std::clamp(std::lround(v), -32767L, 32767L))),
               2);
    }
    std::ofstream out(path, std::ios::binary);
    out.write(b.data(), static_cast<std::streamsize>(b.size()));
    // A failed open leaves the stream in a failed state through the write, so this one check
    // covers both.
    if (!out) {
        if (error) *error = "cannot write " + path;
        return false;
    }
    return true;
}

std::optional<Pcm> read_audio(const std::string& path, std::string* error) {
    // The match is case-sensitive; any other ending goes to read_wav, which judges the file by its
    // header.
    const bool mp3 = path.size() >= 4 && path.compare(path.size() - 4, 4, ".mp3") == 0;
    return mp3 ? read_mp3(path, error) : read_wav(path, error);
}

// Works on a copy and replaces pcm only at the end, so a failure leaves the caller's audio as it
// was.
std::optional<MasterReport> master(Pcm& pcm, const MasterSettings& settings, std::string* error) {
    const auto before = measure(pcm, error);
    if (!before) return std::nullopt;
    // Silence has a loudness of minus infinity, and the gain towards the target would be infinite.
    if (!std::isfinite(before->integrated_lufs)) return fail<MasterReport>(error, "the song is silent");
    // Peaks are taken once at the original level; limiter_gain adds each round's gain in dB, so
    // the costly oversampling is not repeated.
    const std::vector<float> peaks = frame_peaks(pcm);
    // The attack is turned into whole frames: 3 ms at 48000 Hz is 144.
    const auto attack = static_cast<std::size_t>(settings.attack_ms * pcm.sample_rate / 1000.0);
    const double release = settings.release_db_per_s / pcm.sample_rate;
    const auto ch = static_cast<std::size_t>(pcm.channels);

    MasterReport report;
    double gain_db = settings.target_lufs - before->integrated_lufs;
    double ceiling_db = settings.ceiling_dbtp;
    Pcm out = pcm;
    // The limiter takes loudness away: raise the gain by what is missing until the result lands on the target
    // (a few rounds), and tighten the ceiling should the measured true peak still come out above it.
    for (int round = 0; round < 12; ++round) {
        const std::vector<float> cut = limiter_gain(peaks, gain_db, ceiling_db, attack, release);
        std::size_t deep = 0;
        float deepest = 0;
        for (std::size_t i = 0; i < cut.size(); ++i) {
            const float g = static_cast<float>(from_db(gain_db + cut[i]));
            // Each round scales the untouched input, not the last result, so gains do not pile up.
            // All channels of a frame share one factor, which keeps the stereo balance.
            for (std::size_t c = 0; c < ch; ++c) out.samples[i * ch + c] = pcm.samples[i * ch + c] * g;
            deepest = std::min(deepest, cut[i]);
            deep += cut[i] < -3.0f ? 1 : 0;
        }
        const auto after = measure(out, error);
        if (!after) return std::nullopt;
        // Stored before gain and ceiling change, so the report describes the audio now in out.
        // Cuts are negative, hence the sign flip.
        report = {gain_db, -deepest, static_cast<double>(deep) / static_cast<double>(cut.size()), *after};
        const double miss = settings.target_lufs - after->integrated_lufs;
        const double over = after->true_peak_dbtp - settings.ceiling_dbtp;
        if (std::fabs(miss) < 0.05 && over <= 0.0) break;
        // A result of -14.6 LUFS against a target of -14 raises the gain by 0.6 dB. After the last
        // round the newest result is kept as it is, and report.result tells the level reached.
        gain_db += miss;
        // The excess is measured against the requested ceiling, not the tightened one: 0.1 dB over
        // lowers the working ceiling by 0.12.
        if (over > 0.0) ceiling_db -= over + 0.02;
    }
    pcm = std::move(out);
    return report;
}

}  // namespace loudness
