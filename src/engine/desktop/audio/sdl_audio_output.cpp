// The SDL side of the desktop audio: choosing and opening a driver, the callback, and the decoder thread.
#include "engine/desktop/audio/sdl_audio_output.h"

#include <SDL.h>
#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "engine/core/log.h"
#include "engine/desktop/audio/alsa_probe.h"
#include "engine/desktop/audio/output_latency.h"

namespace engine {

SdlAudioOutput::SdlAudioOutput(MixingConfig config, std::string driver)
    : MixingAudioOutput(std::move(config)), m_driver(std::move(driver)) {}

namespace {

// ALSA's library prints its probing of absent cards straight to stderr; trying it is silent, its failure is
// reported in our own line. (Only the main thread opens audio, at start, before the services' threads run.)
class QuietStderr {
public:
    explicit QuietStderr(bool quiet) {
        if (!quiet) return;
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        const int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (m_saved >= 0 && null_fd >= 0) ::dup2(null_fd, STDERR_FILENO);
        if (null_fd >= 0) ::close(null_fd);
    }
    ~QuietStderr() {
        if (m_saved < 0) return;
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int m_saved = -1;
};

}  // namespace

std::unique_ptr<SdlAudioOutput> SdlAudioOutput::open(const SdlAudioOptions& options) {
    // SDL_AUDIODRIVER names the driver; otherwise the sound servers first, so a desktop with PulseAudio or
    // PipeWire never probes ALSA's cards, then ALSA itself. "dummy" keeps the song clock without a sound card.
    const char* asked = std::getenv("SDL_AUDIODRIVER");
    std::vector<const char*> drivers = {"pulseaudio", "pipewire", "alsa"};
    if (asked != nullptr && *asked != '\0') drivers = {nullptr};
    drivers.push_back("dummy");
    std::string failures;
    for (const char* forced : drivers) {
        if (forced != nullptr && std::string_view(forced) == "dummy" && !failures.empty())
            log::warning("audio: no sound device answers (" + failures + "): playing silently");
        const bool alsa = forced != nullptr && std::string_view(forced) == "alsa";
        const QuietStderr quiet(alsa);
        if (alsa) {
            if (std::string refusal = alsa_playback_refusal(); !refusal.empty()) {
                failures += fmt::format("{}alsa: {}", failures.empty() ? "" : "; ", refusal);
                continue;
            }
        }
        if (forced != nullptr) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, forced, SDL_HINT_OVERRIDE);
        const int rc = SDL_InitSubSystem(SDL_INIT_AUDIO);
        if (forced != nullptr) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
        if (rc != 0) {
            failures += fmt::format("{}{}: {}", failures.empty() ? "" : "; ", forced ? forced : asked, SDL_GetError());
            continue;
        }
        const char* name = SDL_GetCurrentAudioDriver();
        std::string driver = name != nullptr ? name : "";
        MixingConfig config;
        config.device_rate = options.sample_rate;
        config.buffer_frames = options.buffer_frames;
        config.lead_seconds = options.lead_seconds;
        config.latency_seconds = options.latency_seconds;
        config.latency_source = "given";
        if (config.latency_seconds < 0.0) {
            const DeviceLatency probed =
                probe_device_latency(driver, static_cast<double>(options.buffer_frames) / options.sample_rate);
            config.latency_seconds = probed.seconds;
            config.latency_source = probed.source;
        }
        std::unique_ptr<SdlAudioOutput> out(new SdlAudioOutput(std::move(config), driver));
        std::string why;
        if (out->start(options, why)) {
            log::info(fmt::format("audio: {} at {} Hz, {} frames a buffer", driver, options.sample_rate,
                                  options.buffer_frames));
            return out;
        }
        failures += fmt::format("{}{}: {}", failures.empty() ? "" : "; ", driver, why);
    }
    log::error("no audio device opens (" + failures + "): the game runs without sound");
    return nullptr;
}

bool SdlAudioOutput::start(const SdlAudioOptions& options, std::string& why) {
    SDL_AudioSpec want{};
    want.freq = options.sample_rate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = static_cast<Uint16>(options.buffer_frames);
    want.callback = &SdlAudioOutput::callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the hardware takes, so the mixer always works in this format.
    m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (m_device == 0) {
        why = SDL_GetError();
        return false;
    }
    m_decoder = std::thread(&SdlAudioOutput::decoder_loop, this);
    SDL_PauseAudioDevice(m_device, 0);
    return true;
}

SdlAudioOutput::~SdlAudioOutput() {
    // Closing waits for a running callback, so nothing mixes once the decoder and the voices go.
    if (m_device != 0) SDL_CloseAudioDevice(m_device);
    m_quit.store(true);
    wake_decoder();
    if (m_decoder.joinable()) m_decoder.join();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioOutput::callback(void* self, std::uint8_t* stream, int bytes) {
    auto* out = static_cast<SdlAudioOutput*>(self);
    out->render(reinterpret_cast<float*>(stream), bytes / static_cast<int>(2 * sizeof(float)));
}

void SdlAudioOutput::decoder_loop() {
    while (!m_quit.load()) {
        // A pass that decoded something may have left more to do (a full mark queue); one that did not waits.
        if (!decode()) wait_for_work(0.02);
    }
}

}  // namespace engine
