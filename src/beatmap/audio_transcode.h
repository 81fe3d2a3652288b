// Songs in other formats than MP3 (Ogg Vorbis, FLAC, WAV, M4A/AAC) made into the one MP3 the game streams.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace beatmap {

struct TranscodedSong {
    std::string mp3;      // the whole MP3, with a LAME tag so that it decodes sample for sample (gapless)
    double seconds = 0.0; // length of the song
    std::string title;    // from the file's own tags; empty when it has none
    std::string artist;
    std::string error;    // empty when the song was read and encoded; else why not, in words for the player
    bool too_long = false;  // the error is that the song is longer than k_max_song_seconds
    bool ok() const { return error.empty(); }
};

// Reads the song at `file` through FFmpeg's libraries (only the formats above) and encodes it with LAME.
// Streams through the file: the memory held is the MP3 being made. A song whose container says it lasts
// longer than k_max_song_seconds is turned down before anything is decoded, and decoding stops there too.
// `progress` (optional) hears the share done, 0 to 1.
TranscodedSong transcode_to_mp3(const std::filesystem::path& file, const std::function<void(double)>& progress = {});

}  // namespace beatmap
