// Fuzzes reading the list of imported songs: whatever the text, the entries read have plain names, clean
// titles and numbers of their own below the next one, and the list as written reads back the same, whole.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_set>

#include "data/my_songs.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const my_songs::List list = my_songs::parse_list(text);
    FUZZ_CHECK(list.complete == list.problem.empty());
    std::unordered_set<int> numbers;
    for (const my_songs::Entry& e : list.entries) {
        FUZZ_CHECK(my_songs::is_plain_name(e.Nameid));
        FUZZ_CHECK(e.song >= my_songs::k_first_song && e.song < list.next_song);
        FUZZ_CHECK(numbers.insert(e.song).second);
        FUZZ_CHECK(my_songs::clean_label(e.title) == e.title && my_songs::clean_label(e.artist) == e.artist);
    }
    const my_songs::List again = my_songs::parse_list(my_songs::list_text(list.entries));
    FUZZ_CHECK(again.complete);
    FUZZ_CHECK(again.entries.size() == list.entries.size());
    for (std::size_t i = 0; i < list.entries.size(); ++i) {
        FUZZ_CHECK(again.entries[i].song == list.entries[i].song);
        FUZZ_CHECK(again.entries[i].Nameid == list.entries[i].Nameid);
    }
    return 0;
}
