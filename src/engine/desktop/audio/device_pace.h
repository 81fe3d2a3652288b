// How fast the sound card takes frames against the steady clock, from the times of its callbacks: the song
// clock moves at that pace, so game time follows it and a hop lasts as long as the song it was timed against.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace engine {

class DevicePace {
public:
    // The window the pace is measured over, and how far it may be from 1 (further is no sound card's crystal
    // nor a sleeping driver's rounding, but a clock gone wrong).
    static constexpr double k_min_window_seconds = 2.0;
    static constexpr double k_max_deviation = 0.05;

    explicit DevicePace(int device_rate) : m_rate(device_rate) {}

    // Audio thread, at every callback: it began at `time` (seconds on the output's clock) with
    // `frames_before` frames handed over before it. A gap longer than k_stall_seconds (a stopped or stalled
    // device) starts the measurement again.
    void callback(double time, std::int64_t frames_before);
    // Device seconds per steady second over the latest callbacks (up to k_entries of them); 1 until they span
    // k_min_window_seconds, and held within 1 ± k_max_deviation.
    double ratio() const;

private:
    static constexpr std::size_t k_entries = 256;  // about 6 s of 1024-frame buffers at 44.1 kHz
    static constexpr double k_stall_seconds = 0.5;
    struct Entry {
        double time = 0.0;
        std::int64_t frames = 0;
    };
    int m_rate;
    std::array<Entry, k_entries> m_entries{};
    std::size_t m_next = 0;   // where the next callback goes
    std::size_t m_count = 0;  // entries filled since the last start
};

}  // namespace engine
