// Tempo and beats from an onset envelope: a tempo curve over the song, then beats by dynamic programming.
#pragma once

#include <vector>

#include "beatmap/onset_envelope.h"

namespace beatmap {

// A note the player hears start: its time in seconds and how strong its onset is (in units of the song's
// typical onset strength, so 1 is an ordinary note).
struct Onset {
    double time = 0.0;
    float strength = 0.0f;
};

struct TrackedBeats {
    std::vector<double> beats;  // seconds, ascending, over the whole audible song
    double tempo_bpm = 0.0;     // the song's main tempo (median beat interval), at the level a listener taps
    double on_onset = 0.0;      // share of beats that fall on a heard onset
    // How much the onsets repeat one local beat period later (the envelope against itself shifted by the
    // period, give or take a frame, over its energy). Music with a beat gives 0.7 and more; clicks at random
    // times about 0.2.
    double periodicity = 0.0;
    // How much the interval changes from beat to beat (|log| of the ratio) for three beats in four: a steady
    // beat keeps within a few per cent (one frame of 12 ms), beats chasing clicks at random times wander by 15 %.
    double interval_wander = 1.0;
};

// Onset peaks of the envelope, with their times refined between frames.
std::vector<Onset> find_onsets(const OnsetEnvelope& env);

// The tempos a player taps along to, bpm. A song outside them is tracked at the octave inside: a 200 bpm
// beat is heard at 100.
inline constexpr double k_min_bpm = 60.0;
inline constexpr double k_max_bpm = 190.0;

// Beats of the frames [first_frame, last_frame) of the envelope (the audible part of the song).
TrackedBeats track_beats(const OnsetEnvelope& env, const std::vector<Onset>& onsets, std::size_t first_frame,
                         std::size_t last_frame);

}  // namespace beatmap
