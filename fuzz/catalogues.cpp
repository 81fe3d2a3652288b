// Fuzzes reading the song and ball catalogues: any text gives a list (maybe empty) whose file names cannot
// lead out of their folders.
#include <cstddef>
#include <cstdint>
#include <string>

#include "data/catalogue.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const baseSong& song : catalogue::parse_songs(text, "songs.json")) {
        FUZZ_CHECK(song.Nameid.empty() || catalogue::plain_file_name_problem(song.Nameid).empty());
        FUZZ_CHECK(catalogue::inner_path_problem(song.imgCD).empty());
        FUZZ_CHECK(song.Nameid.find('/') == std::string::npos && song.Nameid.find('\0') == std::string::npos);
    }
    for (const baseCharacter& ball : catalogue::parse_balls(text, "balls.json")) {
        FUZZ_CHECK(catalogue::inner_path_problem(ball.Spcharacter).empty());
        FUZZ_CHECK(ball.Spcharacter.empty() || ball.Spcharacter.front() != '/');
    }
    return 0;
}
