// A sound device that exists only in the test: callbacks at simulated times, the decoder run in step before
// each, and everything the device was handed kept for inspection.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_output.h"
#include "engine/desktop/audio/mixing_audio_output.h"

namespace desktop_test {

constexpr int k_rate = 44100;
constexpr int k_buffer = 1024;
constexpr double k_period = static_cast<double>(k_buffer) / k_rate;

struct DeviceSetup {
    double latency_seconds = 0.0;
    // Callbacks come this much faster than the sample rate says (the dummy driver runs about 0.5 % fast).
    double fast_by = 0.0;
    // Each callback is late or early by up to this many seconds, drawn from a fixed sequence.
    double jitter_seconds = 0.0;
};

class SimulatedDevice {
public:
    explicit SimulatedDevice(DeviceSetup setup = {}) : m_setup(setup), output(config_for(setup, &time)) {}

    // One callback at the current time: the decoder tops every voice up first, as its thread would.
    void callback() {
        output.decode();
        std::vector<float> buffer(2 * k_buffer);
        output.render(buffer.data(), k_buffer);
        callback_times.push_back(time);
        played.insert(played.end(), buffer.begin(), buffer.end());
    }

    // Runs `seconds` of simulated time in steps of `step`; callbacks fall due on their own schedule, and the
    // main loop's frame (advance) plus `each_step` run after every step.
    void run(double seconds, const std::function<void(double)>& each_step = {}, double step = 0.00025) {
        const double end = time + seconds;
        while (time < end - 1e-12) {
            time += step;
            while (time >= m_next_callback) {
                const double due = m_next_callback;
                const double saved = time;
                time = due;
                callback();
                time = saved;
                // The device's own clock keeps the schedule; jitter moves single callbacks, it does not add up.
                ++m_callbacks;
                m_next_callback = k_first_callback +
                                  static_cast<double>(m_callbacks) * k_period * (1.0 - m_setup.fast_by) +
                                  next_jitter();
            }
            output.advance(step);
            if (each_step) each_step(time);
        }
    }

    // Left channel of device frame i.
    float left(std::size_t frame) const { return played[2 * frame]; }
    std::size_t frames_played() const { return played.size() / 2; }

    double time = 0.0;
    std::vector<double> callback_times;
    std::vector<float> played;  // interleaved stereo, every frame handed to the "device"

private:
    static engine::MixingConfig config_for(const DeviceSetup& setup, const double* time) {
        engine::MixingConfig config;
        config.device_rate = k_rate;
        config.buffer_frames = k_buffer;
        config.latency_seconds = setup.latency_seconds;
        config.clock = [time] { return *time; };
        return config;
    }
    double next_jitter() {
        if (m_setup.jitter_seconds == 0.0) return 0.0;
        m_seed = m_seed * 6364136223846793005ULL + 1442695040888963407ULL;
        const double unit = static_cast<double>(m_seed >> 11) / 9007199254740992.0;  // [0, 1)
        return (2.0 * unit - 1.0) * m_setup.jitter_seconds;
    }

    static constexpr double k_first_callback = 0.01;
    DeviceSetup m_setup;
    double m_next_callback = k_first_callback;
    long m_callbacks = 0;
    std::uint64_t m_seed = 12345;

public:
    engine::MixingAudioOutput output;
};

// A clip whose left channel tells which frame it is (frame i holds i * k_ramp_step), right channel constant.
constexpr double k_ramp_step = 1e-6;

inline std::shared_ptr<engine::AudioClip> ramp_clip(double seconds, int rate = k_rate) {
    const auto frames = static_cast<std::size_t>(std::llround(seconds * rate));
    std::vector<float> samples(2 * frames);
    for (std::size_t i = 0; i < frames; ++i) {
        samples[2 * i] = static_cast<float>(static_cast<double>(i) * k_ramp_step);
        samples[2 * i + 1] = 0.5f;
    }
    return engine::AudioClip::from_samples("ramp", rate, 2, std::move(samples));
}

inline long ramp_frame(float value) { return std::lround(static_cast<double>(value) / k_ramp_step); }

// The clip frame a ramp clip's device frame came from, at whatever gain it was played (the right channel
// carries the gain); -1 where it is next to silent.
inline long ramp_frame_at(const SimulatedDevice& device, std::size_t frame) {
    const float right = device.played[2 * frame + 1];
    if (right < 1e-4f) return -1;
    return std::lround(static_cast<double>(device.left(frame)) * 0.5 / static_cast<double>(right) / k_ramp_step);
}

inline std::shared_ptr<engine::AudioClip> constant_clip(double seconds, float value, int rate = k_rate,
                                                        int channels = 2) {
    const auto frames = static_cast<std::size_t>(std::llround(seconds * rate));
    return engine::AudioClip::from_samples("constant", rate, channels,
                                           std::vector<float>(frames * static_cast<std::size_t>(channels), value));
}

}  // namespace desktop_test
