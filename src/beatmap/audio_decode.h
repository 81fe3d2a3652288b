// Decoding a whole MP3 into one mono channel for analysis, with its ID3 title and artist.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace beatmap {

struct DecodedAudio {
    std::vector<float> samples;  // mono, full scale +-1
    int rate = 0;                // samples per second of `samples` (half the file's rate above 24 kHz)
    double seconds = 0.0;        // length of the song
    std::string title;           // from the ID3 tags; empty when there are none
    std::string artist;
    std::string error;           // empty when the bytes were an MP3 that decoded
    bool ok() const { return error.empty(); }
};

// The longest song that is decoded: longer ones are turned down before any decoding, so the decoded audio and
// its analysis stay small (about 120 MB at most).
inline constexpr double k_max_song_seconds = 20.0 * 60.0;

// The length of the MP3 in seconds, from a scan of its frame headers without decoding; negative when the
// decoder finds no MPEG audio in the bytes.
double mp3_seconds(std::span<const std::uint8_t> bytes);

// True when the bytes start like an MP3: an ID3v2 tag or an MPEG audio frame header.
bool looks_like_mp3(std::span<const std::uint8_t> bytes);

// Decodes the bytes of an MP3 file (gapless, so times match the game's own decoder). Files above 24 kHz are
// decoded at half their rate: the beat lives well below 11 kHz, and it halves the decoder's work.
// Audio past k_max_song_seconds is not decoded: such a file fails. `progress` (optional) hears the share of the
// file decoded so far, 0 to 1.
DecodedAudio decode_mp3(std::span<const std::uint8_t> bytes, const std::function<void(double)>& progress = {});

}  // namespace beatmap
