// The length of an MP3 from its frame headers, before decoding, against what decoding gives.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "beatmap/audio_decode.h"

namespace {

// Runs whole MP3 files, held in memory as bytes, through both mp3_seconds and decode_mp3: the two
// must agree on real songs, bytes without audio must get a negative length, and a song longer than
// k_max_song_seconds must be refused with no samples handed back.
std::vector<std::uint8_t> bytes_of(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(AudioDecode, TheScannedLengthIsTheDecodedOne) {
    const std::filesystem::path eval = std::filesystem::path(TUMBLEROO_TEST_DATA) / "eval_songs";
    for (const char* name : {"ballad70", "dnb180", "tempochange"}) {
        SCOPED_TRACE(name);
        const auto bytes = bytes_of(eval / (std::string(name) + ".mp3"));
        const beatmap::DecodedAudio audio = beatmap::decode_mp3(bytes);
        ASSERT_TRUE(audio.ok()) << audio.error;
        // A frame of 1152 samples at 44100 Hz lasts about 26 ms, so 0.05 s leaves room for just
        // under two frames.
        EXPECT_NEAR(beatmap::mp3_seconds(bytes), audio.seconds, 0.05);
    }
}

TEST(AudioDecode, WhatHoldsNoAudioHasNoLength) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    // The last case's size field, read seven bits a byte, claims 268435455 bytes behind a header
    // that nothing follows.
    const Case cases[] = {
        {"nothing", {}},
        {"text", {'h', 'e', 'l', 'l', 'o'}},
        {"a tag header alone", {'I', 'D', '3', 3, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_LT(beatmap::mp3_seconds(c.bytes), 0.0);
    }
}

// A song past the limit fails without its audio being kept, however it got past the check of its length.
TEST(AudioDecode, ASongPastTheLimitIsNotDecoded) {
    const auto one = bytes_of(std::filesystem::path(TUMBLEROO_TEST_DATA) / "eval_songs" / "ballad70.mp3");
    std::vector<std::uint8_t> long_song;
    while (long_song.size() < 45 * one.size()) long_song.insert(long_song.end(), one.begin(), one.end());
    // Without this the refusal below could have some other cause than the length.
    ASSERT_GT(beatmap::mp3_seconds(long_song), beatmap::k_max_song_seconds);
    const beatmap::DecodedAudio audio = beatmap::decode_mp3(long_song);
    EXPECT_FALSE(audio.ok());
    EXPECT_TRUE(audio.samples.empty());
}

}  // namespace
