// Fuzzes the services settings file: any text either fills the settings or is refused with one line naming
// a key, leaving the settings as they were.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_support.h"
#include "sdk/sdk_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_quiet();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    SDK::SdkSettings settings;
    const std::string key_before = settings.ids.analytics_key;
    const auto fault = SDK::parse_settings(text, settings);
    if (fault) {
        FUZZ_CHECK(!fault->empty());
        FUZZ_CHECK(settings.ids.analytics_key == key_before);  // untouched on a fault
    }
    return 0;
}
