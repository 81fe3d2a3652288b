// Fuzzes reading the stored player record: any text is either a record, which writes back to a text that
// reads as the same record, or refused with a reason.
#include <cstddef>
#include <cstdint>
#include <string>

#include "data/database.h"
#include "engine/io/json.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto record = database::parse_record(text, &error);
    if (!record) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    const auto again = database::parse_record(engine::json::write_record(*record), &error);
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(*again == *record);
    return 0;
}
