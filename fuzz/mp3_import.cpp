// Fuzzes what an import does with the bytes of a file before its beats are tracked: the MP3 check, the scan of
// its frame headers, the decoding with its tags, and the hash. Whatever the bytes, nothing crashes, the
// decoded audio is finite and within the length limit, the tags come out clean, and the hash covers something.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "beatmap/audio_decode.h"
#include "data/my_songs.h"
#include "data/song_import.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string hash = song_import::audio_hash(text);
    FUZZ_CHECK(hash.size() == 16);
    // The hash of nothing is only ever the hash of an empty file.
    static const std::string nothing = song_import::audio_hash("");
    FUZZ_CHECK(size == 0 || hash != nothing);

    // The decoding scans the frame headers first (the length limit): one pass covers both.
    const beatmap::DecodedAudio audio = beatmap::decode_mp3(bytes);
    if (!audio.ok()) return 0;
    FUZZ_CHECK(audio.rate > 0 && audio.seconds <= beatmap::k_max_song_seconds + 1.0);
    for (float s : audio.samples) FUZZ_CHECK(std::isfinite(s));
    const std::string title = my_songs::clean_label(audio.title);
    FUZZ_CHECK(my_songs::clean_label(title) == title);
    for (unsigned char c : title) FUZZ_CHECK(c >= 0x20 && c != 0x7F);
    return 0;
}
