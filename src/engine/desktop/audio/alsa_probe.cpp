// The ALSA probe: libasound loaded with dlopen (as SDL loads it), its playback device opened and closed.
#include "engine/desktop/audio/alsa_probe.h"

#include <alsa/asoundlib.h>
#include <dlfcn.h>
#include <fmt/format.h>

#include <cstdlib>

namespace engine {

std::string alsa_playback_refusal() {
    void* library = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!library) return "no libasound.so.2";
    const auto pcm_open = reinterpret_cast<decltype(&snd_pcm_open)>(::dlsym(library, "snd_pcm_open"));
    const auto pcm_close = reinterpret_cast<decltype(&snd_pcm_close)>(::dlsym(library, "snd_pcm_close"));
    const auto error_text = reinterpret_cast<decltype(&snd_strerror)>(::dlsym(library, "snd_strerror"));
    std::string refusal;
    if (!pcm_open || !pcm_close || !error_text) {
        refusal = "libasound.so.2 lacks snd_pcm_open";
    } else {
        const char* asked = std::getenv("AUDIODEV");
        const char* device = asked != nullptr && *asked != '\0' ? asked : "default";
        snd_pcm_t* pcm = nullptr;
        // Non-blocking, as SDL opens it: a device another program holds refuses at once instead of waiting.
        const int rc = pcm_open(&pcm, device, SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
        if (rc < 0) refusal = fmt::format("ALSA: cannot open \"{}\": {}", device, error_text(rc));
        else pcm_close(pcm);
    }
    ::dlclose(library);
    return refusal;
}

}  // namespace engine
