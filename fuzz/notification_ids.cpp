// Fuzzes the stored notification identifiers record ("notification_data"): any stored text reads as a list
// of identifiers (empty when it cannot be read) that writes back to a record reading as the same list.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/io/prefs.h"
#include "fuzz_support.h"
#include "shell/my_notification.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_quiet();
    static engine::Prefs store;  // memory only
    engine::ScopedPrefs scope(store);
    store.set_string(NotificationData::k_key, std::string(reinterpret_cast<const char*>(data), size));
    const NotificationData read = NotificationData::GetInstance();
    store.set_string(NotificationData::k_key, read.ToJson());
    FUZZ_CHECK(NotificationData::GetInstance().notificationID == read.notificationID);
    return 0;
}
