// Fuzzes the beat-map reader: any text either loads as finite, non-negative, strictly increasing times or is
// refused with an error line naming the file.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_support.h"
#include "data/beat_map.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const BeatMap map = parse_beat_map(text, "song.txt");
    if (!map.ok()) {
        FUZZ_CHECK(map.times.empty());
        FUZZ_CHECK(map.error.find("song.txt") != std::string::npos);
        return 0;
    }
    FUZZ_CHECK(!map.times.empty());
    for (std::size_t i = 0; i < map.times.size(); ++i) {
        FUZZ_CHECK(std::isfinite(map.times[i]) && map.times[i] >= 0.0f);
        if (i > 0) FUZZ_CHECK(map.times[i] > map.times[i - 1]);
    }
    FUZZ_CHECK(map.last_line >= 1);
    FUZZ_CHECK(check_beats_fit_audio(map.times.back(), map.last_line, map.times.back(), "song.txt").empty());
    return 0;
}
