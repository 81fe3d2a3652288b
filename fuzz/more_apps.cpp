// Fuzzes the cross-promotion list read from the services library's more-apps text: any text gives a list
// (possibly empty) whose entries are plain texts, never a crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_support.h"
#include "shell/more_apps.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_quiet();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<MoreAppObject> apps = parse_more_apps(text);
    FUZZ_CHECK(apps.size() <= size);  // at most one entry per byte of text
    return 0;
}
