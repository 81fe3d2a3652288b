// The onset-strength envelope of a song: spectral flux on a log-magnitude band spectrogram.
#pragma once

#include <span>
#include <vector>

namespace beatmap {

struct OnsetEnvelope {
    double frame_rate = 0.0;      // frames per second; frame t is centred on t / frame_rate seconds
    std::vector<float> strength;  // >= 0: how much louder the spectrum got at frame t (summed dB rises per band)
    std::vector<float> low_strength;  // the same below 250 Hz only: bass and kick, which mark the beat's phase
    // How much the shape of the spectrum between 150 Hz and 2 kHz (where chords and bass lines lie) differs
    // over the 0.1 s after frame t from the 0.1 s before it, loudness aside: a change of chord or bass note.
    std::vector<float> harmonic_change;
    std::vector<float> level_db;  // the frame's loudness, dB full scale (-100 for digital silence)

    double time_of(double frame) const { return frame / frame_rate; }
    std::size_t size() const { return strength.size(); }
};

// About 86 frames a second at any sample rate (an 11.6 ms hop, a 46 ms window).
OnsetEnvelope onset_envelope(std::span<const float> samples, int rate);

}  // namespace beatmap
