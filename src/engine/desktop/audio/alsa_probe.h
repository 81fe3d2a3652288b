// Whether ALSA's playback device opens, asked of libasound directly before SDL's ALSA driver is tried.
#pragma once

#include <string>

namespace engine {

// Empty when the device SDL's ALSA driver would open for stereo (AUDIODEV, else "default") opens for
// playback; otherwise why not, in one phrase. SDL's own failing try costs about 100 ms (it waits for its
// device-watching thread as it gives up), this one a few. ALSA prints its search for cards on stderr.
std::string alsa_playback_refusal();

}  // namespace engine
