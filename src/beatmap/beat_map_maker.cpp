// The beat map maker's steps: decode, onset envelope, audible span, beats, hops.
#include "beatmap/beat_map_maker.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "beatmap/audio_decode.h"
#include "beatmap/onset_envelope.h"

namespace beatmap {
namespace {

constexpr float k_audible_dbfs = -60.0f;
// Quieter than the song's loud passages by more than this is not heard over the room: no beats there.
constexpr float k_audible_below_loud_db = 40.0f;
constexpr double k_min_audible_seconds = 5.0;
// A beat needs notes on most beats, and either onsets that repeat at its period or beats that keep their
// interval (see TrackedBeats): a song is turned down only when both signs of a beat are missing, so a sparse
// march whose onsets repeat only every bar (periodicity 0.4) still plays. Random clicks fail both (periodicity
// 0.14, wander 0.067: a tempo path that follows a beat closely keeps even their chain fairly even); the music
// of the evaluation songs passes both by far (periodicity 0.74 and more, wander 0.047 at most).
constexpr double k_min_on_onset = 0.5;
constexpr double k_min_periodicity = 0.3;
constexpr double k_max_interval_wander = 0.05;
constexpr std::size_t k_min_hops = 16;

MadeBeatMap failed(MakeStatus status, std::string message) {
    MadeBeatMap out;
    out.status = status;
    out.message = std::move(message);
    return out;
}

}  // namespace

MadeBeatMap make_beat_map(std::span<const std::uint8_t> mp3, const std::function<void(double)>& progress,
                          const HopRules& rules) {
    auto report = [&](double share) {
        if (progress) progress(share);
    };
    // Decoding is most of the work: it gets most of the bar.
    DecodedAudio audio = decode_mp3(mp3, [&](double share) { report(0.8 * share); });
    if (!audio.ok()) return failed(MakeStatus::NotMp3, "This is not an MP3 file (" + audio.error + ").");
    if (audio.seconds < k_min_song_seconds) {
        char text[160];
        std::snprintf(text, sizeof text, "The song is too short: %.1f s, and a song needs at least %.0f s.",
                      audio.seconds, k_min_song_seconds);
        return failed(MakeStatus::TooShort, text);
    }

    const OnsetEnvelope env = onset_envelope(audio.samples, audio.rate);
    report(0.9);
    std::vector<float> levels = env.level_db;
    std::nth_element(levels.begin(), levels.begin() + levels.size() * 95 / 100, levels.end());
    const float loud = levels[levels.size() * 95 / 100];
    const float audible = std::max(k_audible_dbfs, loud - k_audible_below_loud_db);
    std::size_t first = 0, last = env.size();
    while (first < last && env.level_db[first] < audible) ++first;
    while (last > first && env.level_db[last - 1] < audible) --last;
    if (loud < k_audible_dbfs || static_cast<double>(last - first) < k_min_audible_seconds * env.frame_rate)
        return failed(MakeStatus::Silence, "The song is silent: there is nothing to hop to.");

    const std::vector<Onset> onsets = find_onsets(env);
    const TrackedBeats tracked = track_beats(env, onsets, first, last);
    MadeBeatMap out;
    out.seconds = audio.seconds;
    out.title = std::move(audio.title);
    out.artist = std::move(audio.artist);
    out.tempo_bpm = tracked.tempo_bpm;
    // Snap the tracked beats onto their notes for the record of what was tracked.
    for (double b : tracked.beats) {
        const Onset* o = nearest_onset(onsets, b, rules.snap_window);
        out.beats.push_back(o ? o->time : b);
    }
    out.hops = make_hops(tracked.beats, onsets, rules);
    report(1.0);
    const bool steady = tracked.periodicity >= k_min_periodicity || tracked.interval_wander <= k_max_interval_wander;
    if (tracked.on_onset < k_min_on_onset || !steady || out.hops.size() < k_min_hops)
        return failed(MakeStatus::NoSteadyBeat, "No steady beat found in the song: there is nothing to hop to in time.");
    return out;
}

std::string beat_map_text(const std::vector<double>& times) {
    std::string text;
    char piece[32];
    for (std::size_t i = 0; i < times.size(); ++i) {
        std::snprintf(piece, sizeof piece, i ? "\n%.3f" : "%.3f", times[i]);
        text += piece;
    }
    return text;
}

}  // namespace beatmap
