// The desktop audio output: an SDL audio device whose callback mixes every player and sound effect, and a
// decoder thread that streams each clip (MP3 through libmpg123) ahead into its voice's ring.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "engine/desktop/audio/mixing_audio_output.h"

namespace engine {

struct SdlAudioOptions {
    int sample_rate = 44100;
    int buffer_frames = 1024;  // 23 ms at 44.1 kHz
    double lead_seconds = 0.5;
    // From handing a buffer to SDL until it is heard. Negative: as the sound system says (see
    // probe_device_latency).
    double latency_seconds = -1.0;
};

class SdlAudioOutput final : public MixingAudioOutput {
public:
    // Opens the driver named by SDL_AUDIODRIVER, else the first of pulseaudio, pipewire and alsa that opens a
    // device (tried silently), and the "dummy" driver when none does, so a machine without a sound card still
    // keeps the song clock. nullptr and a log line when no
    // device opens at all. The app hands the result to World::set_audio_output and keeps it alive longer
    // than the world.
    static std::unique_ptr<SdlAudioOutput> open(const SdlAudioOptions& options = {});

    ~SdlAudioOutput() override;

    // The SDL audio driver in use ("pulseaudio", "alsa", "dummy", "disk", ...).
    const std::string& driver() const { return m_driver; }

private:
    SdlAudioOutput(MixingConfig config, std::string driver);
    bool start(const SdlAudioOptions& options, std::string& why);
    void decoder_loop();
    static void callback(void* self, std::uint8_t* stream, int bytes);

    std::string m_driver;
    std::uint32_t m_device = 0;
    std::thread m_decoder;
    std::atomic<bool> m_quit{false};
};

}  // namespace engine
