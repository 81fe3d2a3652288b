// The beat map maker on the evaluation songs: beats, tempo octave, hops on heard notes, gaps, determinism.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

#include "beatmap/beat_map_maker.h"
#include "beatmap/evaluation.h"
#include "eval_songs.h"
#include "data/beat_map.h"

namespace {

beatmap::MadeBeatMap make(const std::string& path) { return beatmap::make_beat_map(eval_songs::read_bytes(path)); }

// The smallest gap between two beats of any shipped song: the ball is known to follow it.
double shipped_smallest_gap() {
    double gap = std::numeric_limits<double>::infinity();
    for (const auto& f : std::filesystem::directory_iterator(std::string(TUMBLEROO_ASSETS_DIR) + "/songs")) {
        if (f.path().extension() != ".txt") continue;
        const auto times = eval_songs::read_times(f.path().string());
        for (std::size_t i = 1; i < times.size(); ++i) gap = std::min(gap, times[i] - times[i - 1]);
    }
    return gap;
}

class EvaluationSong : public ::testing::TestWithParam<eval_songs::Song> {};

TEST_P(EvaluationSong, BeatsHopsAndTempoMeetTheGoals) {
    const eval_songs::Song& song = GetParam();
    const beatmap::MadeBeatMap made = make(song.mp3());
    ASSERT_TRUE(made.ok()) << made.message;

    const beatmap::BeatScore score = beatmap::f_measure(made.beats, song.beats());
    EXPECT_GE(score.f, 0.90) << "precision " << score.precision << " recall " << score.recall;

    // The tempo a player taps: within 4 % of one of the song's tempos, not its half or double.
    const bool heard_tempo = std::any_of(song.bpm.begin(), song.bpm.end(), [&](double bpm) {
        return std::abs(made.tempo_bpm / bpm - 1.0) < 0.04;
    });
    EXPECT_TRUE(heard_tempo) << "tracked " << made.tempo_bpm << " bpm";

    // Every hop lands on a note the player hears.
    ASSERT_GE(made.hops.size(), song.beats().size() / 2);
    const auto distance = beatmap::distances_to_nearest(made.hops, song.onsets());
    for (std::size_t i = 0; i < distance.size(); ++i)
        EXPECT_LE(distance[i], 0.050) << "hop " << i << " at " << made.hops[i] << " s";
}

TEST_P(EvaluationSong, HopsKeepTheShippedGapsAndWriteAsALoadableBeatMap) {
    const beatmap::MadeBeatMap made = make(GetParam().mp3());
    ASSERT_TRUE(made.ok()) << made.message;
    const double smallest = shipped_smallest_gap();
    ASSERT_GE(made.hops.front(), 1.0) << "the first hop needs room after the start tap";
    for (std::size_t i = 1; i < made.hops.size(); ++i)
        ASSERT_GE(made.hops[i] - made.hops[i - 1], smallest - 1e-9) << "hops " << i - 1 << " and " << i;

    const std::string text = beatmap::beat_map_text(made.hops);
    const BeatMap parsed = parse_beat_map(text, "made.txt");
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    ASSERT_EQ(parsed.times.size(), made.hops.size());
    EXPECT_EQ(text.find("\n\n"), std::string::npos);
    EXPECT_NE(text.back(), '\n');
}

INSTANTIATE_TEST_SUITE_P(AllSongs, EvaluationSong, ::testing::ValuesIn(eval_songs::all()),
                         [](const auto& info) { return info.param.name; });

// Human-made music: every excerpt is imported, and its hops land on heard notes.
class ScoreExcerpt : public ::testing::TestWithParam<eval_songs::Song> {};

TEST_P(ScoreExcerpt, IsImportedWithHopsOnHeardNotes) {
    const eval_songs::Song& song = GetParam();
    const beatmap::MadeBeatMap made = make(song.mp3());
    ASSERT_TRUE(made.ok()) << made.message;
    ASSERT_GE(made.hops.size(), 16u);
    EXPECT_GE(made.hops.front(), 1.0);
    const auto distance = beatmap::distances_to_nearest(made.hops, song.onsets());
    const auto on_note = std::count_if(distance.begin(), distance.end(), [](double d) { return d <= 0.05; });
    // Nearly every hop, not all: in the long gaps of a ritardando a ringing sample's rise can pass for a note.
    EXPECT_GE(static_cast<double>(on_note), 0.93 * static_cast<double>(distance.size())) << "hops off the notes";
}

// Human-made music: the beats a listener taps, section by section where the tempo changes: a jig in dotted
// quarters, a rock song on its beat though its kick pushes on the off-beats, a speed-up followed.
TEST_P(ScoreExcerpt, BeatsFollowTheScore) {
    const eval_songs::Song& song = GetParam();
    const beatmap::MadeBeatMap made = make(song.mp3());
    ASSERT_TRUE(made.ok()) << made.message;
    EXPECT_GE(beatmap::sectioned_f(made.beats, song.beats(), song.section_starts), 0.85);
}

INSTANTIATE_TEST_SUITE_P(Scores, ScoreExcerpt, ::testing::ValuesIn(eval_songs::all(true)),
                         [](const auto& info) { return info.param.name; });

TEST(BeatMapMaker, OnePieceAtFourTempiGetsOneBeatLevelAndOneHopLevel) {
    std::vector<eval_songs::Song> harp;
    for (const auto& s : eval_songs::all(true))
        if (s.family == "harp") harp.push_back(s);
    ASSERT_EQ(harp.size(), 4u) << "the piece at 70, 90, 140 and 180 bpm";
    for (const auto& song : harp) {
        SCOPED_TRACE(song.name);
        const beatmap::MadeBeatMap made = make(song.mp3());
        ASSERT_TRUE(made.ok()) << made.message;
        const auto reference = song.beats();
        // The beats a listener taps, the score's own, at every tempo: not doubled at 70 nor halved at 180.
        const beatmap::LevelScore beats = beatmap::best_level_f(made.beats, reference);
        EXPECT_EQ(beats.level, 1.0);
        EXPECT_GE(beats.score.f, 0.85);
        // One hop a beat: accents between beats are rare at any tempo.
        const double beat_rate = (reference.size() - 1) / (reference.back() - reference.front());
        const double hop_rate = (made.hops.size() - 1) / (made.hops.back() - made.hops.front());
        EXPECT_NEAR(hop_rate / beat_rate, 1.0, 0.1);
    }
}

TEST(BeatMapMaker, TheSameFileGivesTheSameMapEveryTime) {
    const auto bytes = eval_songs::read_bytes(eval_songs::folder() + "/tempochange.mp3");
    const beatmap::MadeBeatMap first = beatmap::make_beat_map(bytes);
    for (int run = 0; run < 3; ++run) {
        const beatmap::MadeBeatMap again = beatmap::make_beat_map(bytes);
        EXPECT_EQ(beatmap::beat_map_text(again.hops), beatmap::beat_map_text(first.hops));
        EXPECT_EQ(beatmap::beat_map_text(again.beats), beatmap::beat_map_text(first.beats));
        EXPECT_EQ(again.tempo_bpm, first.tempo_bpm);
    }
}

TEST(BeatMapMaker, TurnsDownWhatCannotBePlayed) {
    const std::string text = "this is a text file, not a song\n";
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        beatmap::MakeStatus status;
    };
    const std::string bad = eval_songs::folder() + "/unplayable/";
    const Case cases[] = {
        {"text", {text.begin(), text.end()}, beatmap::MakeStatus::NotMp3},
        {"empty", {}, beatmap::MakeStatus::NotMp3},
        {"one second", eval_songs::read_bytes(std::string(TUMBLEROO_TEST_DATA) + "/tone_1s.mp3"),
         beatmap::MakeStatus::TooShort},
        {"silence", eval_songs::read_bytes(bad + "silence.mp3"), beatmap::MakeStatus::Silence},
        {"drone", eval_songs::read_bytes(bad + "drone.mp3"), beatmap::MakeStatus::NoSteadyBeat},
        {"clicks at random", eval_songs::read_bytes(bad + "irregular.mp3"), beatmap::MakeStatus::NoSteadyBeat},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const beatmap::MadeBeatMap made = beatmap::make_beat_map(c.bytes);
        EXPECT_EQ(made.status, c.status) << made.message;
        EXPECT_FALSE(made.message.empty());
        EXPECT_TRUE(made.hops.empty());
        // The reason in brackets says something the sentence has not said already.
        EXPECT_EQ(made.message.find("MP3 file (not an MP3"), std::string::npos) << made.message;
    }
}

TEST(BeatMapMaker, ProgressRisesToTheEnd) {
    std::vector<double> seen;
    beatmap::make_beat_map(eval_songs::read_bytes(eval_songs::folder() + "/ballad70.mp3"),
                           [&](double share) { seen.push_back(share); });
    ASSERT_GE(seen.size(), 2u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_DOUBLE_EQ(seen.back(), 1.0);
}

}  // namespace
