// Fuzzes reading the stored progress of imported songs: any text under the progress key gives every listed song
// stars of 0 to 3 and a score of 0 or more, keeps what it cannot read under a backup key, and once saved reads
// back as the same progress with nothing more kept aside.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "data/my_songs.h"
#include "engine/io/prefs.h"
#include "engine/platform/paths.h"
#include "fuzz_support.h"

namespace {

// The seeds name these hashes.
const char* const k_hashes[] = {"h1", "h2", "h3"};

bool has_backup(const engine::Prefs& store) { return store.has_key(std::string(my_songs::k_progress_key) + "_backup"); }

std::filesystem::path g_dir;  // the data folder of this run, removed at exit
std::vector<my_songs::Entry> g_list;  // as read back from that folder once: every input reads the same list

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_quiet();
    std::string dir = (std::filesystem::temp_directory_path() / "tumbleroo-fuzz-XXXXXX").string();
    if (::mkdtemp(dir.data()) == nullptr) std::abort();
    g_dir = dir;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(g_dir, ignored);
    });
    engine::set_data_dir(dir);
    std::filesystem::create_directories(my_songs::folder());
    std::vector<my_songs::Entry> list;
    for (const char* hash : k_hashes) list.push_back({hash, std::string("my_") + hash, hash, "", 30.0, 120.0, 60});
    std::string error;
    if (!my_songs::write_list(my_songs::folder(), list, error)) std::abort();
    g_list = my_songs::read_list(my_songs::folder());
    if (g_list.size() != std::size(k_hashes)) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::Prefs store;  // memory only
    store.set_string(my_songs::k_progress_key, std::string(reinterpret_cast<const char*>(data), size));
    const my_songs::Book book = my_songs::load(store, g_list);
    FUZZ_CHECK(book.records.size() == std::size(k_hashes));
    for (const DataSongBase& r : book.records) {
        FUZZ_CHECK(r.star >= 0 && r.star <= 3);
        FUZZ_CHECK(r.score >= 0);
    }
    const bool kept_aside = has_backup(store);
    my_songs::save(book, store);

    engine::Prefs again;
    again.set_string(my_songs::k_progress_key, store.get_string(my_songs::k_progress_key));
    const my_songs::Book reread = my_songs::load(again, g_list);
    FUZZ_CHECK(reread.records == book.records);
    FUZZ_CHECK(!has_backup(again));
    FUZZ_CHECK(!kept_aside || has_backup(store));
    return 0;
}
