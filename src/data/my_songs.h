// The player's own songs: MP3s imported into the data folder's songs folder, listed there, with progress of
// their own in the prefs store (never in the "dataconfig" record, so its form and its song numbers stay).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "data/base_song.h"
#include "data/data_song_base.h"
#include "engine/io/json.h"

namespace engine {
class Prefs;
}

namespace my_songs {

// Song numbers of imported songs start here, far past any catalogue, so the numbers of both stay apart as the
// catalogue grows. Imported song k (in import order) is song k_first_song + k.
inline constexpr int k_first_song = 1000;
inline constexpr const char* k_folder = "songs";           // inside the data folder
inline constexpr const char* k_list_file = "mysongs.json";  // inside that folder
inline constexpr const char* k_progress_key = "mysongs";    // prefs key of the progress, by audio hash
inline constexpr const char* k_genre = "MY SONGS";          // typerSong of an imported song: no genre list

// One imported song as listed in mysongs.json. Entries are only ever appended.
struct Entry {
    std::string hash;    // of the audio frames: the song's lasting identity
    std::string Nameid;  // base name of its files in the songs folder
    std::string title;
    std::string artist;
    double seconds = 0.0;
    double tempo_bpm = 0.0;
    int beats = 0;  // hops in its beat map

    ENGINE_JSON_RECORD(Entry, hash, Nameid, title, artist, seconds, tempo_bpm, beats)
};

// The progress kept for one imported song.
struct Progress {
    int star = 0;
    int score = 0;
    bool like = false;
    ENGINE_JSON_RECORD(Progress, star, score, like)
};

// The data folder's songs folder.
std::filesystem::path folder();

// True for a name that is one plain file name: not empty, no folder separator, no "." or "..", no control
// characters. Only such names are looked up in the songs folder.
bool is_plain_name(std::string_view name);

// The list in `dir`; empty when there is none. A list that cannot be read is logged and reads as empty.
std::vector<Entry> read_list(const std::filesystem::path& dir);
// Writes the list atomically (temporary file, rename). False with a reason when the folder is not writable.
bool write_list(const std::filesystem::path& dir, const std::vector<Entry>& list, std::string& error);

// The song as the rest of the game sees a catalogue song; `index` is its position in the list.
baseSong song_of(const Entry& entry, int index);

// The imported songs and their progress, held by the data holder beside the record.
struct Book {
    std::vector<Entry> entries;
    std::vector<baseSong> songs;          // song k_first_song + i is songs[i]
    std::vector<DataSongBase> records;    // progress of songs[i], with id = its song number

    const baseSong* find_song(int number) const;
    DataSongBase* find_record(int number);
};

// Reads the list from the songs folder and the progress from `store`; progress of songs no longer listed
// stays in the store untouched.
Book load(engine::Prefs& store);
// Takes in the songs listed since `book` was loaded (imported while the game runs), with fresh progress.
void add_new(Book& book);
// Writes the progress of every listed song into `store` (merged with what is there for other songs).
void save(const Book& book, engine::Prefs& store);

}  // namespace my_songs
