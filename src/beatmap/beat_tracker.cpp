// Tempo curve by local autocorrelation and a Viterbi path, beats by dynamic programming, octave and reading by accents.
#include "beatmap/beat_tracker.h"

#include <algorithm>
#include <cmath>

namespace beatmap {
namespace {

constexpr double k_path_max_bpm = 200.0;
constexpr double k_tempo_window_seconds = 8.0;
constexpr double k_tempo_step_seconds = 1.0;
// Cost of a tempo change between two windows, per octave: high enough that a steady song keeps one tempo,
// low enough that a real change of a third of an octave wins within a few windows.
constexpr double k_tempo_change_cost = 3.0;
// How strictly the beats keep the period: cost of an interval tau * e^x is k_tightness * x^2.
constexpr double k_tightness = 200.0;
// Octave choice: a tempo is the beat when the notes half-way between its beats are weaker than this share of
// the beats (below k_slow_bpm the stricter share).
constexpr double k_midpoints_weaker = 0.65;
constexpr double k_midpoints_weaker_slow = 0.5;
constexpr double k_slow_bpm = 80.0;
// Neighbouring tempo windows closer than this (in octaves) are one steady stretch.
constexpr double k_same_tempo_octaves = 0.05;
constexpr double k_on_onset_window = 0.07;
// Weights of a chain's low (bass and kick) onsets and of its harmonic changes against its onsets over all bands,
// when the phase is chosen.
constexpr double k_low_weight = 3.0;
constexpr double k_harmony_weight = 5.0;
// A swing lean (late minus early off-beat notes, over both) this clear on both candidate phases decides
// between them.
constexpr double k_clear_lean = 0.4;
// Notes at two thirds of a dotted-quarter beat this much stronger than at one third and half-way mark a compound
// metre's long-short beat (a jig's reach 2.1 to 2.3, a 6/4 swing's and a shuffle's stay below 1.3).
constexpr double k_compound_lean = 1.6;
// ... provided its beats are about as strong as the strongest of the other readings': by chance a few loud clicks
// at random times lean too, on weak beats.
constexpr double k_compound_beat_share = 0.85;
// The smallest spectral rise (mean over the bands) that is a note: a held chord's coding noise stays below 0.1,
// the softest notes of the evaluation songs reach 0.14.
constexpr float k_min_onset_rise = 0.12f;
// A note makes the sound louder: over this long after its onset the level tops the level as long before by at
// least this much. A rise weaker than k_weak_onset (in ordinary notes) that does not is no note (a ringing
// sample's wobble repeats every 90 ms or so in the gaps of a ritardando).
constexpr double k_note_rise_seconds = 0.07;
constexpr float k_note_rise_db = 0.5f;
constexpr float k_weak_onset = 0.5f;
constexpr float k_silence_db = -200.0f;
// Soft attacks: how far before its peak a note's rise may have begun, and the share of the peak's rise a frame
// must still show to count as part of it.
constexpr double k_soft_attack_seconds = 0.1;
constexpr float k_soft_rise_share = 0.5f;

// The envelope made comparable along the song: the local mean taken off (so a dense passage does not read as
// one long onset), rises only, in units of its own spread.
std::vector<float> normalised(const std::vector<float>& strength, double frame_rate) {
    const std::size_t n = strength.size();
    const int half = std::max(1, static_cast<int>(std::lround(0.2 * frame_rate)));
    std::vector<double> prefix(n + 1, 0.0);
    for (std::size_t t = 0; t < n; ++t) prefix[t + 1] = prefix[t] + strength[t];
    std::vector<float> e(n, 0.0f);
    for (std::size_t t = 0; t < n; ++t) {
        const std::size_t a = t >= static_cast<std::size_t>(half) ? t - half : 0;
        const std::size_t b = std::min(n, t + half + 1);
        const double mean = (prefix[b] - prefix[a]) / static_cast<double>(b - a);
        e[t] = std::max(0.0f, static_cast<float>(strength[t] - mean));
    }
    double sq = 0.0;
    for (float v : e) sq += double(v) * v;
    const double rms = std::sqrt(sq / std::max<std::size_t>(1, n));
    if (rms > 0.0)
        for (float& v : e) v = static_cast<float>(v / rms);
    return e;
}

// The strongest value of e within +-radius frames of a (fractional) frame.
float strength_near(const std::vector<float>& e, double frame, int radius) {
    const long c = std::lround(frame);
    float best = 0.0f;
    for (long t = c - radius; t <= c + radius; ++t)
        if (t >= 0 && t < static_cast<long>(e.size())) best = std::max(best, e[t]);
    return best;
}

// Best period (in frames) for each tempo window, along a path that changes tempo only when it pays. The path
// runs over tempo classes (one octave, 100 to 200 bpm; a class stands for all its octaves) so that a tempo
// change of nearly half an octave is not mistaken for a change of octave; each steady stretch chooses its
// octave afterwards.
std::vector<double> tempo_path(const std::vector<float>& e, double frame_rate, std::size_t first, std::size_t last,
                               std::size_t& window_step, std::size_t& window_length) {
    const int lag_min = static_cast<int>(std::floor(frame_rate * 60.0 / k_path_max_bpm));
    const int lag_max = 2 * lag_min - 1;
    window_length = static_cast<std::size_t>(k_tempo_window_seconds * frame_rate);
    window_step = static_cast<std::size_t>(k_tempo_step_seconds * frame_rate);
    const std::size_t span = last - first;
    const std::size_t windows = span > window_length ? (span - window_length) / window_step + 1 : 1;
    const int lags = lag_max - lag_min + 1;

    std::vector<double> obs(windows * lags);
    std::vector<double> acf(static_cast<std::size_t>(8 * lag_max + 5));
    for (std::size_t w = 0; w < windows; ++w) {
        const std::size_t a = first + w * window_step;
        const std::size_t b = std::min(last, a + window_length);
        for (std::size_t l = 0; l < acf.size(); ++l) {
            double s = 0.0;
            for (std::size_t t = a; t < b && t + l < last; ++t) s += double(e[t]) * e[t + l];
            acf[l] = s;
        }
        double best = 1e-12;
        for (int i = 0; i < lags; ++i) {
            const int l = lag_min + i;
            // A class lines up at its period and its double, and at the bar of four beats of either, which a
            // period of one and a half beats does not.
            // The class stands for periods l +- 0.5 frames, so its multiple m * l for m * (l +- 0.5): the
            // best lag there, or a beat of 34.5 frames would miss its bar by four frames at m = 8.
            auto at = [&](int m) {
                double v = 0.0;
                for (int x = m * l - m / 2; x <= m * l + m / 2; ++x) v = std::max(v, acf[x]);
                return v;
            };
            const double v = at(1) + at(2) + 0.5 * (at(4) + at(8));
            obs[w * lags + i] = v;
            best = std::max(best, v);
        }
        for (int i = 0; i < lags; ++i) obs[w * lags + i] /= best;
    }

    // Distance between two classes in octaves, around the circle of one octave.
    auto distance = [&](int i, int j) {
        const double d = std::abs(std::log2(double(lag_min + i) / double(lag_min + j)));
        return std::min(d, 1.0 - d);
    };
    std::vector<double> score(obs.begin(), obs.begin() + lags), next(lags);
    std::vector<int> from(windows * lags, 0);
    for (std::size_t w = 1; w < windows; ++w) {
        for (int i = 0; i < lags; ++i) {
            double best = -1e300;
            int arg = i;
            for (int j = 0; j < lags; ++j) {
                const double c = score[j] - k_tempo_change_cost * distance(i, j);
                if (c > best) {
                    best = c;
                    arg = j;
                }
            }
            next[i] = best + obs[w * lags + i];
            from[w * lags + i] = arg;
        }
        score.swap(next);
    }
    int i = static_cast<int>(std::max_element(score.begin(), score.end()) - score.begin());
    std::vector<double> path(windows);
    for (std::size_t w = windows; w-- > 0;) {
        path[w] = lag_min + i;
        i = from[w * lags + i];
    }
    return path;
}

// Beats by dynamic programming: each beat is the best mix of onset strength and an interval close to the
// local period, chained back from the best end.
std::vector<double> dp_beats(const std::vector<float>& e, const std::vector<double>& period, std::size_t first,
                             std::size_t last) {
    const std::size_t n = last - first;
    std::vector<double> score(n, 0.0);
    std::vector<long> back(n, -1);
    for (std::size_t k = 0; k < n; ++k) {
        const double tau = period[k];
        const long lo = static_cast<long>(k) - static_cast<long>(std::lround(2.0 * tau));
        const long hi = static_cast<long>(k) - static_cast<long>(std::lround(0.5 * tau));
        double best = 0.0;
        long arg = -1;
        for (long p = std::max(0L, lo); p <= hi; ++p) {
            const double x = std::log(double(static_cast<long>(k) - p) / tau);
            const double c = score[p] - k_tightness * x * x;
            if (arg < 0 || c > best) {
                best = c;
                arg = p;
            }
        }
        // Always chained: a quiet passage with weak onsets keeps its beats in step with the loud ones.
        score[k] = e[first + k] + (arg >= 0 ? best : 0.0);
        back[k] = arg;
    }
    // End on the best-scoring frame within the last period.
    const std::size_t tail = static_cast<std::size_t>(std::lround(period.back()));
    std::size_t end = n - 1;
    for (std::size_t k = n > tail ? n - tail : 0; k < n; ++k)
        if (score[k] > score[end]) end = k;
    std::vector<double> beats;
    for (long k = static_cast<long>(end); k >= 0; k = back[k]) beats.push_back(static_cast<double>(first + k));
    std::reverse(beats.begin(), beats.end());
    return beats;
}

}  // namespace

std::vector<Onset> find_onsets(const OnsetEnvelope& env) {
    const std::vector<float> e = normalised(env.strength, env.frame_rate);
    std::vector<Onset> out;
    const int radius = std::max(1, static_cast<int>(std::lround(0.035 * env.frame_rate)));
    const long soft_reach = std::lround(k_soft_attack_seconds * env.frame_rate);
    std::vector<float> peaks;
    std::vector<bool> makes_louder;
    const long level_reach = std::max(1L, std::lround(k_note_rise_seconds * env.frame_rate));
    auto loudest = [&](long a, long b) {
        float level = k_silence_db;
        for (long t = std::max(0L, a); t <= b && t < static_cast<long>(env.size()); ++t)
            level = std::max(level, env.level_db[t]);
        return level;
    };
    for (std::size_t t = 1; t + 1 < e.size(); ++t) {
        // Half the envelope's spread, and a real rise of the spectrum: below that it is texture or coding noise.
        if (e[t] <= 0.5f || env.strength[t] < k_min_onset_rise) continue;
        bool is_peak = true;
        for (long d = -radius; d <= radius && is_peak; ++d) {
            const long u = static_cast<long>(t) + d;
            if (d == 0 || u < 0 || u >= static_cast<long>(e.size())) continue;
            is_peak = d < 0 ? e[t] > e[u] : e[t] >= e[u];
        }
        if (!is_peak) continue;
        // Parabola through the peak and its neighbours: the rise between frames.
        const double y0 = e[t - 1], y1 = e[t], y2 = e[t + 1];
        const double den = y0 - 2.0 * y1 + y2;
        double shift = den < 0.0 ? std::clamp(0.5 * (y0 - y2) / den, -0.5, 0.5) : 0.0;
        // A soft attack (a wind or a bowed note) rises over several frames and peaks late: the note starts
        // where its rise began, the first of the frames before the peak still rising by a good share of it.
        std::size_t start = t;
        while (start > 0 && t - start < static_cast<std::size_t>(soft_reach) &&
               env.strength[start - 1] >= k_soft_rise_share * env.strength[t])
            --start;
        if (start < t) shift = static_cast<double>(start) - static_cast<double>(t);
        out.push_back({env.time_of(static_cast<double>(t) + shift), e[t]});
        peaks.push_back(e[t]);
        makes_louder.push_back(loudest(t, t + level_reach) - loudest(t - level_reach, t - 1) >= k_note_rise_db);
    }
    if (!peaks.empty()) {
        std::vector<float> sorted = peaks;
        std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
        const float median = sorted[sorted.size() / 2];
        for (Onset& o : out) o.strength /= median;
    }
    // A weak rise that leaves the sound no louder is a ringing note's wobble in a gap, not a note.
    std::vector<Onset> notes;
    for (std::size_t i = 0; i < out.size(); ++i)
        if (makes_louder[i] || out[i].strength >= k_weak_onset) notes.push_back(out[i]);
    return notes;
}

TrackedBeats track_beats(const OnsetEnvelope& env, const std::vector<Onset>& onsets, std::size_t first_frame,
                         std::size_t last_frame) {
    TrackedBeats out;
    last_frame = std::min(last_frame, env.size());
    if (first_frame + 4 >= last_frame) return out;
    const std::vector<float> e = normalised(env.strength, env.frame_rate);
    std::size_t step = 0, length = 0;
    const std::vector<double> path = tempo_path(e, env.frame_rate, first_frame, last_frame, step, length);
    // Each frame takes the window centred nearest to it; windows of one tempo class form a stretch.
    std::vector<std::size_t> window_of(last_frame - first_frame);
    for (std::size_t k = 0; k < window_of.size(); ++k) {
        const double centre_offset = static_cast<double>(k) - 0.5 * static_cast<double>(length);
        window_of[k] = static_cast<std::size_t>(std::clamp(std::lround(centre_offset / static_cast<double>(step)), 0L,
                                                           static_cast<long>(path.size()) - 1));
    }
    std::vector<std::size_t> stretch_of(path.size(), 0);
    for (std::size_t w = 1; w < path.size(); ++w)
        stretch_of[w] = stretch_of[w - 1] + (std::abs(std::log2(path[w] / path[w - 1])) > k_same_tempo_octaves);
    std::vector<double> scale(stretch_of.back() + 1, 1.0);

    auto period_at = [&](const std::vector<double>& scales) {
        std::vector<double> period(window_of.size());
        for (std::size_t k = 0; k < period.size(); ++k)
            period[k] = path[window_of[k]] * scales[stretch_of[window_of[k]]];
        return period;
    };
    auto beats_at = [&](const std::vector<double>& scales) {
        return dp_beats(e, period_at(scales), first_frame, last_frame);
    };
    const int radius = std::max(1, static_cast<int>(std::lround(0.03 * env.frame_rate)));
    // Mean strength of one stretch (all when `stretch` < 0) at its beats (`at` 0) or the share `at` of the way
    // from each beat to the next (half-way at 0.5).
    auto strength_at = [&](const std::vector<double>& beats, long stretch, double at) {
        double sum = 0.0;
        int count = 0;
        for (std::size_t i = 0; i + 1 < beats.size() + (at > 0.0 ? 0 : 1); ++i) {
            const auto k = static_cast<std::size_t>(std::lround(beats[i])) - first_frame;
            if (stretch >= 0 && stretch_of[window_of[std::min(k, window_of.size() - 1)]] != static_cast<std::size_t>(stretch))
                continue;
            sum += strength_near(e, at > 0.0 ? beats[i] + at * (beats[i + 1] - beats[i]) : beats[i], radius);
            ++count;
        }
        return count ? sum / count : 0.0;
    };

    // The octave of each stretch for the periods path * `factor`: of its octaves inside the range, the
    // slowest whose beats stand out from the notes half-way between them. Slow tempos need the clearer
    // evidence: a busy song at 75 bpm is heard at 150.
    auto octaves_of = [&](double factor) {
        std::vector<double> scales(scale.size(), factor);
        for (std::size_t st = 0; st < scales.size(); ++st) {
            std::size_t w0 = 0;
            while (stretch_of[w0] != st) ++w0;
            const double class_bpm = env.frame_rate * 60.0 / (path[w0] * factor);
            for (double s : {4.0, 2.0, 1.0, 0.5, 0.25}) {
                const double bpm = class_bpm / s;
                if (bpm < k_min_bpm || bpm > k_max_bpm) continue;
                scales[st] = factor * s;
                const std::vector<double> beats = beats_at(scales);
                const double limit = bpm < k_slow_bpm ? k_midpoints_weaker_slow : k_midpoints_weaker;
                const long at = static_cast<long>(st);
                if (strength_at(beats, at, 0.5) < limit * strength_at(beats, at, 0.0)) break;
            }
        }
        return scales;
    };
    // Dense eighths and sixteenths also line up at a period of four thirds or three halves of a beat (three
    // eighths against two, a bar of three quarters against a half): two readings besides the path's own.
    // Stretch by stretch (a tempo change may bring another metre), of the readings, each at its octave, the
    // beat is the one whose beats are strongest, counted by beat rate as well (a reading with fewer beats
    // always finds stronger ones: the square root of the rate evens that out).
    std::vector<double> frames_in(scale.size(), 0.0);
    for (std::size_t k = 0; k < window_of.size(); ++k) frames_in[stretch_of[window_of[k]]] += 1.0;
    std::vector<double> best_score(scale.size(), -1.0), best_on_beat(scale.size(), 0.0);
    for (double factor : {1.0, 4.0 / 3.0, 3.0 / 2.0}) {
        const std::vector<double> scales = octaves_of(factor);
        const std::vector<double> candidate = beats_at(scales);
        if (candidate.size() < 2) continue;
        std::vector<double> count(scale.size(), 0.0);
        for (double f : candidate)
            count[stretch_of[window_of[std::min(window_of.size() - 1,
                                                static_cast<std::size_t>(std::lround(f)) - first_frame)]]] += 1.0;
        for (std::size_t st = 0; st < scale.size(); ++st) {
            if (count[st] < 1.0) continue;
            const double rate = count[st] / frames_in[st];
            const long at = static_cast<long>(st);
            const double on_beat = strength_at(candidate, at, 0.0);
            double score = on_beat * std::sqrt(rate);
            // A compound metre (6/8, 12/8) beats in dotted quarters of three eighths, and a jig's are long-short
            // (a quarter and an eighth): on the three-halves reading its notes come at two thirds of the beat,
            // far above those at one third and half-way. Then that reading is the beat, whatever its rate.
            if (factor == 1.5) {
                const double third = strength_at(candidate, at, 1.0 / 3.0);
                const double two_thirds = strength_at(candidate, at, 2.0 / 3.0);
                const double half = strength_at(candidate, at, 0.5);
                if (two_thirds > k_compound_lean * std::max(third, half) &&
                    on_beat >= k_compound_beat_share * best_on_beat[st])
                    score = 1e300;
            }
            best_on_beat[st] = std::max(best_on_beat[st], on_beat);
            if (score > best_score[st] * (1.0 + 1e-9)) {
                best_score[st] = score;
                scale[st] = scales[st];
            }
        }
    }
    std::vector<double> beats = beats_at(scale);

    // The phase, over the whole song: against the best chain of beats that keeps clear of these (the off-beat
    // one, in practice), the one whose notes are stronger, bass and kick counted more since in most songs they
    // mark the beat where a melody's pickups do not, and changes of chord or bass note most: a rock song's kick
    // may push on the off-beats, but its chords change on the beat.
    if (beats.size() >= 4) {
        const std::vector<double> period = period_at(scale);
        std::vector<float> away = e;
        for (double b : beats) {
            const auto k = std::min(window_of.size() - 1, static_cast<std::size_t>(std::lround(b)) - first_frame);
            const double p = period[k];
            for (long t = std::lround(b - 0.25 * p); t <= std::lround(b + 0.25 * p); ++t)
                if (t >= 0 && t < static_cast<long>(away.size())) away[t] = 0.0f;
        }
        std::vector<double> other = dp_beats(away, period, first_frame, last_frame);
        const std::vector<float> low = normalised(env.low_strength, env.frame_rate);
        const std::vector<float> harm = normalised(env.harmonic_change, env.frame_rate);
        auto weight = [&](const std::vector<double>& chain) {
            double sum = 0.0;
            for (double b : chain) sum += strength_near(e, b, radius) + k_low_weight * strength_near(low, b, radius) +
                   k_harmony_weight * strength_near(harm, b, radius);
            return sum / std::max<std::size_t>(1, chain.size());
        };
        // Swing lengthens the beat's first half: the notes between two beats lean late (towards two thirds)
        // when the chain is on the beat, early (one third) when it is on the swung off-beat. A clear lean
        // decides; straight eighths sit half-way and leave it to the notes' weight.
        auto lean = [&](const std::vector<double>& chain) {
            double early = 0.0, late = 0.0;
            std::size_t j = 0;
            for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
                const double a = env.time_of(chain[i]), b = env.time_of(chain[i + 1]);
                while (j < onsets.size() && onsets[j].time <= a) ++j;
                for (std::size_t k = j; k < onsets.size() && onsets[k].time < b; ++k) {
                    const double at = (onsets[k].time - a) / (b - a);
                    if (at > 0.25 && at < 0.42) early += onsets[k].strength;
                    if (at > 0.58 && at < 0.75) late += onsets[k].strength;
                }
            }
            return early + late > 0.0 ? (late - early) / (late + early) : 0.0;
        };
        if (other.size() * 4 >= beats.size() * 3) {
            const double mine = lean(beats), theirs = lean(other);
            const bool swing_says_other = mine < -k_clear_lean && theirs > k_clear_lean;
            const bool swing_says_mine = mine > k_clear_lean && theirs < -k_clear_lean;
            if (swing_says_other || (!swing_says_mine && weight(other) > weight(beats))) beats = std::move(other);
        }
    }

    out.beats.reserve(beats.size());
    for (double f : beats) out.beats.push_back(env.time_of(f));
    if (out.beats.size() >= 2) {
        std::vector<double> gaps;
        for (std::size_t i = 1; i < out.beats.size(); ++i) gaps.push_back(out.beats[i] - out.beats[i - 1]);
        std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
        out.tempo_bpm = 60.0 / gaps[gaps.size() / 2];
    }
    // Periodicity against the local period, so that a song whose tempo changes is as steady as its parts.
    const std::vector<double> period = period_at(scale);
    double energy = 0.0, repeat = 0.0;
    for (std::size_t t = first_frame; t < last_frame; ++t) {
        energy += double(e[t]) * e[t];
        const long ahead = static_cast<long>(t) + std::lround(period[t - first_frame]);
        float best = 0.0f;
        for (long u = ahead - 1; u <= ahead + 1; ++u)
            if (u >= 0 && u < static_cast<long>(last_frame)) best = std::max(best, e[u]);
        repeat += double(e[t]) * best;
    }
    out.periodicity = energy > 0.0 ? repeat / energy : 0.0;
    // How far the beats wander: the change of interval from one beat to the next that three beats in four keep
    // within (a drift, a tempo change or a ritardando moves by a few per cent a beat; beats chasing random notes
    // by far more).
    std::vector<double> change;
    for (std::size_t i = 2; i < beats.size(); ++i)
        change.push_back(std::abs(std::log((beats[i] - beats[i - 1]) / (beats[i - 1] - beats[i - 2]))));
    if (!change.empty()) {
        std::nth_element(change.begin(), change.begin() + change.size() * 3 / 4, change.end());
        out.interval_wander = change[change.size() * 3 / 4];
    }
    // Beats on an onset: a two-pointer walk over the two sorted lists.
    std::size_t hits = 0, j = 0;
    for (double b : out.beats) {
        while (j < onsets.size() && onsets[j].time < b - k_on_onset_window) ++j;
        if (j < onsets.size() && onsets[j].time <= b + k_on_onset_window) ++hits;
    }
    out.on_onset = out.beats.empty() ? 0.0 : static_cast<double>(hits) / static_cast<double>(out.beats.size());
    return out;
}

}  // namespace beatmap
