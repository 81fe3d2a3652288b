// Songs in every format people keep, and MP3s from every encoder on the machine, imported through the real
// importer and played by the autoplayer: each plays in sync, and the hops land on the clicks as the game's own
// decoder plays them, whatever delay the encoder left at the front.
#include <gtest/gtest.h>

#include <link.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/my_songs.h"
#include "data/song_import.h"
#include "engine/audio/mp3_stream.h"
#include "import_support.h"

namespace {

using import_test::ImportTest;
namespace fs = std::filesystem;

constexpr int k_rate = 44100;
constexpr double k_first_click = 0.5, k_click_gap = 0.5, k_seconds = 30.0;

// 30 s of 1 kHz clicks, one every half second from 0.5 s, as a 16-bit mono WAV: a beat whose truth is known.
fs::path click_track(const fs::path& path) {
    std::vector<std::int16_t> pcm(static_cast<std::size_t>(k_seconds * k_rate), 0);
    for (double t = k_first_click; t < k_seconds - 0.5; t += k_click_gap) {
        const auto start = static_cast<std::size_t>(t * k_rate);
        for (int i = 0; i < k_rate * 3 / 100; ++i)
            pcm[start + i] = static_cast<std::int16_t>(26000.0 * std::sin(2.0 * M_PI * 1000.0 * i / k_rate) *
                                                       std::exp(-i / (0.005 * k_rate)));
    }
    const auto put32 = [](std::ostream& o, std::uint32_t v) { o.write(reinterpret_cast<const char*>(&v), 4); };
    const auto put16 = [](std::ostream& o, std::uint16_t v) { o.write(reinterpret_cast<const char*>(&v), 2); };
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    const auto bytes = static_cast<std::uint32_t>(pcm.size() * 2);
    out << "RIFF";
    put32(out, 36 + bytes);
    out << "WAVEfmt ";
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 1);  // mono
    put32(out, k_rate);
    put32(out, k_rate * 2);
    put16(out, 2);
    put16(out, 16);
    out << "data";
    put32(out, bytes);
    out.write(reinterpret_cast<const char*>(pcm.data()), bytes);
    return path;
}

// Runs a tool that scripts/setup installs; fails the test when it does not make `made`.
void make_with(const std::string& command, const fs::path& made) {
    const int status = std::system((command + " >/dev/null 2>&1").c_str());
    ASSERT_EQ(status, 0) << command;
    ASSERT_TRUE(fs::exists(made)) << command;
}

std::vector<double> times_in(const fs::path& file) {
    std::ifstream in(file);
    std::vector<double> out;
    for (double t = 0; in >> t;) out.push_back(t);
    return out;
}

// Where each click starts in the song as the game plays it: decoded by the game's own MP3 stream.
std::vector<double> heard_clicks(const fs::path& mp3) {
    std::string error;
    auto stream = engine::Mp3Stream::open(mp3.string(), &error);
    EXPECT_TRUE(stream) << error;
    if (!stream) return {};
    std::vector<double> clicks;
    std::vector<float> block(4096 * static_cast<std::size_t>(stream->channels()));
    std::int64_t frame = 0, quiet_since = 0;
    while (std::size_t n = stream->read(block.data(), 4096)) {
        for (std::size_t i = 0; i < n; ++i, ++frame) {
            if (std::abs(block[i * static_cast<std::size_t>(stream->channels())]) < 0.1f) continue;
            // A click is the first loud sample after a fifth of a second of quiet.
            if (frame - quiet_since > stream->sample_rate() / 5)
                clicks.push_back(static_cast<double>(frame) / stream->sample_rate());
            quiet_since = frame;
        }
    }
    return clicks;
}

// The mean distance of the hops from the nearest click heard, in ms (signed: positive when the hop is late);
// fails when any hop is more than `spread_ms` from that mean (the tracker places beats on its 11.6 ms frames).
double hop_offset_ms(const std::vector<double>& hops, const std::vector<double>& clicks, double spread_ms) {
    std::vector<double> offsets;
    for (double hop : hops) {
        double best = 1e9;
        for (double click : clicks)
            if (std::abs(hop - click) < std::abs(best)) best = hop - click;
        offsets.push_back(best * 1000.0);
    }
    double mean = 0.0;
    for (double o : offsets) mean += o / static_cast<double>(offsets.size());
    for (double o : offsets) EXPECT_NEAR(o, mean, spread_ms);
    return mean;
}

TEST_F(ImportTest, EveryFormatImportsAndIsWonInSync) {
    const fs::path in = dir / "in";
    const fs::path wav = click_track(in / "clicks.wav");
    struct Case {
        const char* name;
        std::string command;  // makes `file` from the WAV (empty: the WAV itself)
        fs::path file;
    };
    const Case cases[] = {
        {"WAV", "", wav},
        {"WAV at 48 kHz in stereo", "ffmpeg -y -i " + wav.string() + " -ar 48000 -ac 2 " + (in / "s48.wav").string(),
         in / "s48.wav"},
        {"FLAC at 96 kHz, 24 bits",
         "ffmpeg -y -i " + wav.string() + " -ar 96000 -sample_fmt s32 " + (in / "clicks.flac").string(),
         in / "clicks.flac"},
        {"Ogg Vorbis", "ffmpeg -y -i " + wav.string() + " -c:a libvorbis " + (in / "clicks.ogg").string(),
         in / "clicks.ogg"},
        {"M4A (AAC)", "ffmpeg -y -i " + wav.string() + " -c:a aac -b:a 128k " + (in / "clicks.m4a").string(),
         in / "clicks.m4a"},
        {"MP3", "lame --quiet -b 128 " + wav.string() + " " + (in / "clicks.mp3").string(), in / "clicks.mp3"},
    };
    std::vector<double> offsets;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.command.empty()) make_with(c.command, c.file);
        const song_import::Result imported = import(c.file);
        ASSERT_EQ(imported.outcome, song_import::Outcome::Imported) << imported.message;
        EXPECT_NEAR(imported.seconds, k_seconds, 0.05);
        EXPECT_NEAR(imported.tempo_bpm, 120.0, 1.0);
        const fs::path song = songs() / (imported.nameid + ".mp3");
        // One copy in the form the game streams, and nothing left of the conversion.
        EXPECT_EQ(files().size(), 3 * my_songs::read_list(songs()).size() + 1);  // with the list
        offsets.push_back(hop_offset_ms(times_in(songs() / (imported.nameid + ".txt")), heard_clicks(song), 12.0));

        const HeadlessRun run = play(imported.song);
        ASSERT_TRUE(run.reached_results) << run.stuck_reason;
        EXPECT_EQ(run.summary.result, "win");
        EXPECT_EQ(run.summary.landings, imported.beats);
        EXPECT_LE(run.summary.max_sync_error_ms, 20.0 + 1e-3);  // within one 1/50 s frame
    }
    // Conversion moves no beat: every format's hops sit where the MP3's sit against what is heard.
    for (double o : offsets) EXPECT_NEAR(o, offsets.back(), 3.0);
}

// The names of the shared libraries mapped into this process now.
std::vector<std::string> mapped_libraries() {
    std::vector<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* out) {
            static_cast<std::vector<std::string>*>(out)->push_back(fs::path(info->dlpi_name).filename().string());
            return 0;
        },
        &names);
    return names;
}

bool any_of_named(const std::vector<std::string>& names, const std::string& stem) {
    return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return n.rfind(stem, 0) == 0; });
}

constexpr std::array k_ffmpeg_libraries = {"libavformat.so", "libavcodec.so", "libavutil.so", "libswresample.so"};

TEST_F(ImportTest, FFmpegIsMappedOnlyOnceASongNeedsIt) {
    // What the dynamic loader maps when the game starts, whatever it is started for.
    std::string loaded;
    if (FILE* pipe = ::popen(("LD_TRACE_LOADED_OBJECTS=1 " + import_test::k_program).c_str(), "r")) {
        for (char line[512]; std::fgets(line, sizeof line, pipe);) loaded += line;
        ::pclose(pipe);
    }
    ASSERT_NE(loaded.find("libmpg123"), std::string::npos) << loaded;
    std::vector<std::string> at_start;
    for (std::size_t at = 0; (at = loaded.find("lib", at)) != std::string::npos; at = loaded.find('\n', at))
        at_start.push_back(loaded.substr(at, loaded.find_first_of(" \n", at) - at));
    for (const char* library : k_ffmpeg_libraries) EXPECT_FALSE(any_of_named(at_start, library)) << library;

    const song_import::Result imported = import(click_track(dir / "in" / "clicks.wav"));
    ASSERT_EQ(imported.outcome, song_import::Outcome::Imported) << imported.message;
    const std::vector<std::string> after = mapped_libraries();
    for (const char* library : k_ffmpeg_libraries) EXPECT_TRUE(any_of_named(after, library)) << library;
    EXPECT_TRUE(any_of_named(after, "libmp3lame.so"));
}

TEST_F(ImportTest, WhatIsNotASongWeReadOrIsTooLongAddsNothing) {
    const fs::path in = dir / "in";
    fs::create_directories(in);
    // 21 minutes of FLAC (silence, so the file is small): turned down from its header, before decoding.
    make_with("ffmpeg -y -f lavfi -i anullsrc=r=8000:cl=mono -t 1260 -c:a flac " + (in / "long.flac").string(),
              in / "long.flac");
    // A container FFmpeg reads but we do not open: a Matroska file.
    make_with("ffmpeg -y -f lavfi -i sine=duration=25 -c:a flac " + (in / "tone.mka").string(), in / "tone.mka");
    struct Case {
        const char* file;
        const char* says;
    };
    const Case cases[] = {
        {"long.flac", "the song is 21 minutes long, and songs of up to 20 minutes can be imported"},
        {"tone.mka", "not a song file the game reads"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const song_import::Result r = import(in / c.file);
        EXPECT_EQ(r.outcome, song_import::Outcome::Refused);
        EXPECT_NE(r.message.find(c.says), std::string::npos) << r.message;
        EXPECT_TRUE(files().empty());
    }
}

TEST_F(ImportTest, ATitleInTheFilesOwnTagsNamesTheSong) {
    const fs::path wav = click_track(dir / "in" / "clicks.wav");
    const fs::path ogg = dir / "in" / "track07.ogg";
    make_with("ffmpeg -y -i " + wav.string() + " -c:a libvorbis -metadata title='Night Bus' -metadata artist='Lan' " +
                  ogg.string(),
              ogg);
    const song_import::Result imported = import(ogg);
    ASSERT_EQ(imported.outcome, song_import::Outcome::Imported) << imported.message;
    EXPECT_EQ(imported.title, "Night Bus");
    EXPECT_EQ(my_songs::read_list(songs()).back().artist, "Lan");
}

TEST_F(ImportTest, MP3sWithoutTheLameTagKeepTheirTiming) {
    const fs::path in = dir / "in";
    const fs::path wav = click_track(in / "clicks.wav");
    const auto out = [&](const char* name) { return (in / name).string(); };
    struct Case {
        const char* name;
        std::string command;
        fs::path file;
    };
    // The first has the LAME tag (delay and padding known); the others leave the decoder to guess.
    const Case cases[] = {
        {"lame", "lame --quiet -b 128 " + wav.string() + " " + out("lame.mp3"), in / "lame.mp3"},
        {"lame -t", "lame --quiet -t -b 160 " + wav.string() + " " + out("lame_t.mp3"), in / "lame_t.mp3"},
        {"ffmpeg without the Xing frame",
         "ffmpeg -y -i " + wav.string() + " -c:a libmp3lame -b:a 128k -write_xing 0 " + out("ff.mp3"), in / "ff.mp3"},
        {"ffmpeg's shine", "ffmpeg -y -i " + wav.string() + " -c:a libshine -b:a 128k " + out("shine.mp3"),
         in / "shine.mp3"},
        {"sox", "sox " + wav.string() + " -C 192 " + out("sox.mp3"), in / "sox.mp3"},
    };
    std::vector<double> offsets;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        make_with(c.command, c.file);
        const song_import::Result imported = import(c.file);
        ASSERT_EQ(imported.outcome, song_import::Outcome::Imported) << imported.message;
        const std::vector<double> clicks = heard_clicks(songs() / (imported.nameid + ".mp3"));
        ASSERT_EQ(clicks.size(), 58u);
        // Where the encoder left its delay, the clicks are heard later; the hops move with them.
        offsets.push_back(hop_offset_ms(times_in(songs() / (imported.nameid + ".txt")), clicks, 12.0));
    }
    for (double o : offsets) EXPECT_NEAR(o, offsets.front(), 3.0);
    EXPECT_LE(std::abs(offsets.front()), 15.0);
}

}  // namespace
