// Spectral flux: FFTW3 spectra, summed into log-spaced bands, in dB, rises only.
#include "beatmap/onset_envelope.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <thread>

#include <fftw3.h>

namespace beatmap {
namespace {

constexpr double k_hop_seconds = 0.0116;
constexpr double k_window_seconds = 0.046;
constexpr int k_bands = 48;
constexpr double k_low_hz = 40.0;
constexpr double k_high_hz = 10000.0;
constexpr float k_floor_db = -100.0f;
constexpr double k_low_band_top_hz = 250.0;
// The compression of log(1 + gamma * magnitude), magnitude 1 being a full-scale sine: mild, so that a loud
// kick still outweighs a quiet hi-hat, as it does for the ear, while a quiet passage keeps its onsets.
constexpr double k_gamma = 10.0;
// A band that climbs out of the floor by more than this in one frame counts only this much: the very first
// note after silence should not outweigh every later one.
constexpr float k_max_rise_db = 30.0f;

// Harmonic change is measured over these bands, comparing this long after a frame with as long before it.
constexpr double k_harmony_low_hz = 150.0;
constexpr double k_harmony_high_hz = 2000.0;
constexpr double k_harmony_seconds = 0.06;

// FFTW's planner is not thread-safe; plans are made under one lock, executed freely.
std::mutex g_plan_mutex;

struct Plan {
    int n = 0;
    float* in = nullptr;
    fftwf_complex* out = nullptr;
    fftwf_plan plan = nullptr;
    explicit Plan(int size) : n(size) {
        in = fftwf_alloc_real(static_cast<std::size_t>(n));
        out = fftwf_alloc_complex(static_cast<std::size_t>(n / 2 + 1));
        std::lock_guard lock(g_plan_mutex);
        // ESTIMATE, not MEASURE: a measured plan may differ from run to run, and so would the last bits.
        plan = fftwf_plan_dft_r2c_1d(n, in, out, FFTW_ESTIMATE);
    }
    ~Plan() {
        {
            std::lock_guard lock(g_plan_mutex);
            fftwf_destroy_plan(plan);
        }
        fftwf_free(in);
        fftwf_free(out);
    }
    Plan(const Plan&) = delete;
    Plan& operator=(const Plan&) = delete;
};


}  // namespace

OnsetEnvelope onset_envelope(std::span<const float> samples, int rate) {
    OnsetEnvelope env;
    if (rate <= 0 || samples.empty()) return env;
    const int hop = std::max(1, static_cast<int>(std::lround(rate * k_hop_seconds)));
    // Any even length: FFTW is fast for these too, and the window keeps its length in seconds at every rate.
    const int n = 2 * static_cast<int>(std::lround(rate * k_window_seconds * 0.5));
    env.frame_rate = static_cast<double>(rate) / hop;
    const std::size_t frames = samples.size() / static_cast<std::size_t>(hop) + 1;

    std::vector<float> window(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) window[i] = static_cast<float>(0.5 - 0.5 * std::cos(2.0 * M_PI * (i + 0.5) / n));
    // Band edges in bins, log-spaced; every band at least one bin wide.
    const double bin_hz = static_cast<double>(rate) / n;
    const double high = std::min(k_high_hz, rate * 0.5);
    std::vector<int> edge(k_bands + 1);
    for (int b = 0; b <= k_bands; ++b) {
        const double hz = k_low_hz * std::pow(high / k_low_hz, static_cast<double>(b) / k_bands);
        edge[b] = static_cast<int>(std::lround(hz / bin_hz));
        if (b > 0) edge[b] = std::max(edge[b], edge[b - 1] + 1);
    }
    const int top_bin = std::min(edge[k_bands], n / 2);
    // Power of a full-scale sine in one bin, so levels read as dB full scale.
    double wsum = 0.0;
    for (float w : window) wsum += w;
    const double full_scale = wsum * wsum / 4.0;

    std::vector<float> bands(frames * k_bands);
    env.level_db.assign(frames, k_floor_db);
    auto analyse = [&](std::size_t first, std::size_t last) {
        Plan plan(n);
        for (std::size_t t = first; t < last; ++t) {
            const long start = static_cast<long>(t) * hop - n / 2;  // centred on t * hop
            for (int i = 0; i < n; ++i) {
                const long s = start + i;
                plan.in[i] = (s >= 0 && s < static_cast<long>(samples.size())) ? samples[s] * window[i] : 0.0f;
            }
            fftwf_execute(plan.plan);
            double total = 0.0;
            float* row = &bands[t * k_bands];
            for (int b = 0; b < k_bands; ++b) {
                double p = 0.0;
                for (int k = edge[b]; k < std::min(edge[b + 1], top_bin + 1); ++k)
                    p += double(plan.out[k][0]) * plan.out[k][0] + double(plan.out[k][1]) * plan.out[k][1];
                total += p;
                row[b] = static_cast<float>(20.0 * std::log10(1.0 + k_gamma * std::sqrt(p / full_scale)));
            }
            env.level_db[t] = std::max(k_floor_db, static_cast<float>(10.0 * std::log10(total / full_scale + 1e-12)));
        }
    };
    // Frames are independent: split them over a few threads. Each frame's numbers do not depend on the split.
    const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    const std::size_t chunk = (frames + workers - 1) / workers;
    std::vector<std::thread> threads;
    for (unsigned w = 1; w < workers; ++w) {
        const std::size_t first = w * chunk, last = std::min(frames, first + chunk);
        if (first < last) threads.emplace_back(analyse, first, last);
    }
    analyse(0, std::min(frames, chunk));
    for (auto& th : threads) th.join();

    // The bands wholly below k_low_band_top_hz (at least one).
    auto band_top_hz = [&](int b) { return k_low_hz * std::pow(high / k_low_hz, double(b + 1) / k_bands); };
    int low_bands = 1;
    while (low_bands < k_bands && band_top_hz(low_bands) <= k_low_band_top_hz) ++low_bands;
    env.strength.assign(frames, 0.0f);
    env.low_strength.assign(frames, 0.0f);
    for (std::size_t t = 1; t < frames; ++t) {
        float flux = 0.0f, low = 0.0f;
        for (int b = 0; b < k_bands; ++b) {
            flux += std::clamp(bands[t * k_bands + b] - bands[(t - 1) * k_bands + b], 0.0f, k_max_rise_db);
            if (b + 1 == low_bands) low = flux;
        }
        env.strength[t] = flux / k_bands;
        env.low_strength[t] = low / low_bands;
    }

    // Harmonic change: the mean band levels (dB, each window's mean over the bands taken off) over the frames
    // just after t against those just before, from running sums per band.
    std::vector<int> harmony;
    for (int b = 0; b < k_bands; ++b) {
        const double top = band_top_hz(b);
        if (top > k_harmony_low_hz && top <= k_harmony_high_hz) harmony.push_back(b);
    }
    const auto reach = static_cast<std::size_t>(std::max(1L, std::lround(k_harmony_seconds * env.frame_rate)));
    std::vector<double> sums((frames + 1) * harmony.size(), 0.0);
    for (std::size_t t = 0; t < frames; ++t)
        for (std::size_t i = 0; i < harmony.size(); ++i)
            sums[(t + 1) * harmony.size() + i] = sums[t * harmony.size() + i] + bands[t * k_bands + harmony[i]];
    env.harmonic_change.assign(frames, 0.0f);
    std::vector<double> before(harmony.size()), after(harmony.size());
    for (std::size_t t = reach; t + reach <= frames && !harmony.empty(); ++t) {
        double mean_before = 0.0, mean_after = 0.0;
        for (std::size_t i = 0; i < harmony.size(); ++i) {
            before[i] = (sums[t * harmony.size() + i] - sums[(t - reach) * harmony.size() + i]) / reach;
            after[i] = (sums[(t + reach) * harmony.size() + i] - sums[t * harmony.size() + i]) / reach;
            mean_before += before[i];
            mean_after += after[i];
        }
        mean_before /= harmony.size();
        mean_after /= harmony.size();
        double change = 0.0;
        for (std::size_t i = 0; i < harmony.size(); ++i)
            change += std::abs((after[i] - mean_after) - (before[i] - mean_before));
        env.harmonic_change[t] = static_cast<float>(change / harmony.size());
    }
    return env;
}

}  // namespace beatmap
