// The outside measurement of seen against heard.
#include "sync_probe.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "engine/audio/audio_clip.h"

namespace sync_probe {

// The steady clock never jumps, but its zero point is arbitrary: compare these values only with
// times from the same clock.
double steady_now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The thread runs as soon as it is constructed, so the members run() uses must be declared before
// m_thread in the class.
FileWatch::FileWatch(std::string path) : m_path(std::move(path)), m_thread([this] { run(); }) {}
FileWatch::~FileWatch() { stop(); }

// Can be called repeatedly, as the destructor does after an explicit stop. heard_at and frame_at
// read m_growths without a lock, so stop the watch before asking them.
void FileWatch::stop() {
    m_quit = true;
    if (m_thread.joinable()) m_thread.join();
}

void FileWatch::run() {
    // -1 differs from any real size, so even an empty file is noted once. A file that does not
    // exist yet is simply tried again.
    long long last = -1;
    while (!m_quit) {
        struct stat st {};
        if (::stat(m_path.c_str(), &st) == 0 && st.st_size != last) {
            last = st.st_size;
            m_growths.push_back({steady_now(), static_cast<long long>(st.st_size)});
        }
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
}

// Two float channels: 8 bytes per frame.
constexpr long long k_bytes_per_frame = 2 * sizeof(float);

// Finds the last growth at or before the frame and counts on from its time at the playing rate.
// With 8000 bytes at 10.000 s and 16000 at 10.020 s, frame 1240 is byte 9920, 240 frames further
// on: 10.005 s at 48000 Hz. The search needs sizes in rising order.
std::optional<double> FileWatch::heard_at(double frame, int rate) const {
    const auto byte = static_cast<long long>(frame) * k_bytes_per_frame;
    auto it = std::upper_bound(m_growths.begin(), m_growths.end(), byte,
                               [](long long b, const Growth& g) { return b < g.bytes; });
    // Nothing is returned for a frame before the first noted size or not yet passed by the last
    // one, as there is no growth on both sides to place it between.
    if (it == m_growths.begin() || it == m_growths.end()) return std::nullopt;
    const double into = static_cast<double>(byte - std::prev(it)->bytes) / k_bytes_per_frame;
    return it->time + into / rate;
}

// Whole frames in the file at that time, without interpolation between growths; 0 before the
// first.
long long FileWatch::frame_at(double time) const {
    long long bytes = 0;
    for (const Growth& g : m_growths) {
        if (g.time > time) break;
        bytes = g.bytes;
    }
    return bytes / k_bytes_per_frame;
}

std::vector<float> read_recording(const std::string& path) {
    std::vector<float> mono;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        // The even buffer size keeps left and right of a frame in the same read. A missing file
        // gives an empty result.
        std::vector<float> stereo(1 << 16);
        while (std::size_t n = std::fread(stereo.data(), sizeof(float), stereo.size(), f))
            for (std::size_t i = 0; i + 1 < n; i += 2) mono.push_back(0.5f * (stereo[i] + stereo[i + 1]));
        std::fclose(f);
    }
    return mono;
}

// rate is written only once the stream is open; on failure the result is empty and rate keeps the
// caller's value.
std::vector<float> decoded_mono(const std::string& path, int& rate) {
    std::vector<float> mono;
    auto clip = engine::AudioClip::open_mp3(path);
    if (!clip) return mono;
    auto stream = clip->open_stream();
    if (!stream) return mono;
    rate = stream->sample_rate();
    const int channels = stream->channels();
    std::vector<float> buffer(4096 * static_cast<std::size_t>(channels));
    while (std::size_t n = stream->read(buffer.data(), 4096)) {
        for (std::size_t i = 0; i < n; ++i) {
            float sum = 0.0f;
            for (int c = 0; c < channels; ++c)
                sum += buffer[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)];
            mono.push_back(sum / static_cast<float>(channels));
        }
    }
    return mono;
}

// Returns the offset at which recording[at + k] best matches song[k], by trying each one within
// search of the guess. Both must have the same sample rate. The cost grows with search: 1000 means
// 2001 offsets of 11025 products each.
std::optional<long long> song_offset(const std::vector<float>& recording, const std::vector<float>& song,
                                     long long guess, long long song_from, long long search) {
    constexpr long long k_window = 22050;
    if (song_from < 0 || song_from + k_window > static_cast<long long>(song.size())) return std::nullopt;
    std::optional<long long> best;
    double best_score = -1e300;
    for (long long at = guess - search; at <= guess + search; ++at) {
        // Offsets whose window would leave the recording are skipped; if that is all of them, the
        // result is empty.
        if (at + song_from < 0 || at + song_from + k_window >= static_cast<long long>(recording.size())) continue;
        double score = 0.0;
        // Every second sample is enough for the comparison and halves the work.
        for (long long i = 0; i < k_window; i += 2)
            score += static_cast<double>(recording[static_cast<std::size_t>(at + song_from + i)]) *
                     song[static_cast<std::size_t>(song_from + i)];
        if (score > best_score) {
            best_score = score;
            best = at;
        }
    }
    return best;
}

namespace {

// The root near `near` of the parabola through three points (t, y).
std::optional<double> root_near(const BallFrame* p, double near) {
    // With near as time zero, the root closest to it is the one with the smaller absolute value,
    // and the numbers stay small. The three times must differ, as their differences are divisors
    // below.
    const double t0 = p[0].presented - near, t1 = p[1].presented - near, t2 = p[2].presented - near;
    // The curve is fitted to the square of the height, so it is exact where that square is
    // quadratic in time. Squares of 3, 4, 3 at times 1, 2, 3 give a = -1, b = 4, c = 0 and roots 0
    // and 4, of which 0 is taken.
    const double y0 = p[0].height * p[0].height, y1 = p[1].height * p[1].height, y2 = p[2].height * p[2].height;
    // y = a t^2 + b t + c through the three points (divided differences).
    const double d01 = (y1 - y0) / (t1 - t0), d12 = (y2 - y1) / (t2 - t1);
    const double a = (d12 - d01) / (t2 - t0);
    const double b = d01 - a * (t0 + t1);
    const double c = y0 - a * t0 * t0 - b * t0;
    // Almost no curvature: solve the straight line instead of dividing by a tiny a. A flat line
    // has no usable root.
    if (std::abs(a) < 1e-12) return std::abs(b) < 1e-12 ? std::nullopt : std::optional<double>(near - c / b);
    const double disc = b * b - 4.0 * a * c;
    if (disc < 0.0) return std::nullopt;
    const double r1 = (-b + std::sqrt(disc)) / (2.0 * a), r2 = (-b - std::sqrt(disc)) / (2.0 * a);
    return near + (std::abs(r1) < std::abs(r2) ? r1 : r2);
}

}  // namespace

// Fits the three frames before first_up and the three from it on separately, since the bounce
// breaks the curve between them. Landings too close to either end of the recording give no result.
std::optional<double> landing_seen(const std::vector<BallFrame>& frames, std::size_t first_up) {
    if (first_up < 3 || first_up + 3 > frames.size()) return std::nullopt;
    const double near = 0.5 * (frames[first_up - 1].presented + frames[first_up].presented);
    const auto down = root_near(&frames[first_up - 3], near);
    const auto up = root_near(&frames[first_up], near);
    if (!down || !up) return std::nullopt;
    // Both sides meet at the landing; two frames either way is as far as a root may honestly lie.
    const double span = frames[first_up + 2].presented - frames[first_up - 3].presented;
    // span covers all six frames, five intervals, or about 83 ms at 60 frames per second. A root
    // further off than that comes from a poor fit.
    if (std::abs(*down - near) > span || std::abs(*up - near) > span) return std::nullopt;
    // Averaging cancels errors that push the two sides apart equally: roots at 1.002 and 1.006 s
    // give 1.004.
    return 0.5 * (*down + *up);
}

}  // namespace sync_probe
