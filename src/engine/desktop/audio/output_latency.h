// What the sound system says about its output latency: asked of the audio server where it tells (PulseAudio,
// or PipeWire through its Pulse interface), known for drivers that play a buffer the moment they take it, and
// otherwise one device buffer, assumed (the player's calibrated offset corrects the rest).
#pragma once

#include <optional>
#include <string>

namespace engine {

struct DeviceLatency {
    double seconds = 0.0;
    std::string source;  // "pulseaudio", "driver", "buffer"
};

// `driver`: SDL's audio driver in use; `buffer_seconds`: one device buffer. Logs where the figure comes from.
DeviceLatency probe_device_latency(const std::string& driver, double buffer_seconds);

// The latency of the server's default sink, seconds; empty when libpulse is not installed, no server answers
// within `timeout_seconds`, or the sink does not say. libpulse is loaded at run time, so the game starts without it.
std::optional<double> pulse_sink_latency(double timeout_seconds = 0.5);

}  // namespace engine
