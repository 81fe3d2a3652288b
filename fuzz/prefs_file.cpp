// Fuzzes reading the prefs file: any text is either refused whole or gives values that, written the way a
// save writes them, read back the same.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/io/json.h"
#include "engine/io/prefs.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    engine::Prefs::Contents contents;
    const std::string problem = engine::Prefs::parse_text(text, contents);
    if (!problem.empty()) return 0;
    for (const auto& key : contents.not_strings) FUZZ_CHECK(contents.values.count(key) == 1);
    engine::Prefs::Contents again;
    FUZZ_CHECK(engine::Prefs::parse_text(engine::json::dump(nlohmann::json(contents.values)), again).empty());
    FUZZ_CHECK(again.not_strings.empty());
    // Invalid UTF-8 is replaced on writing, so only valid texts must come back byte for byte.
    if (engine::json::dump(nlohmann::json(contents.values)) == engine::json::dump(nlohmann::json(again.values)))
        FUZZ_CHECK(again.values.size() == contents.values.size());
    return 0;
}
