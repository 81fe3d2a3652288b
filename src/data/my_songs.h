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
// catalogue grows. Each imported song keeps the number it was given at its import.
inline constexpr int k_first_song = 1000;
inline constexpr const char* k_folder = "songs";           // inside the data folder
inline constexpr const char* k_list_file = "mysongs.json";  // inside that folder
inline constexpr const char* k_lock_file = "mysongs.lock";  // in the data folder: held by whoever writes the list
inline constexpr const char* k_progress_key = "mysongs";    // prefs key of the progress, by audio hash
inline constexpr const char* k_genre = "MY SONGS";          // typerSong of an imported song: no genre list

// One imported song as listed in mysongs.json. Entries are appended, and a removed song leaves its number behind
// as {"song": N, "removed": true}, so that no later import is given it.
struct Entry {
    std::string hash;    // of the audio frames: the song's lasting identity
    std::string Nameid;  // base name of its files in the songs folder
    std::string title;
    std::string artist;
    double seconds = 0.0;
    double tempo_bpm = 0.0;
    int beats = 0;  // hops in its beat map
    // Its song number. Lists written before numbers were stored have none: there an entry's number is
    // k_first_song + its position in the list as written.
    int song = 0;

    ENGINE_JSON_RECORD(Entry, hash, Nameid, title, artist, seconds, tempo_bpm, beats, song)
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

// A title or artist as it is kept: without control characters, cut to 200 characters, no spaces around it.
std::string clean_label(std::string_view text);

// The list file as read.
struct List {
    std::vector<Entry> entries;  // the entries that can be read, each with its song number
    std::vector<int> removed;    // numbers of removed songs, never given again
    int next_song = k_first_song;  // the number of the next import: past every number the file ever held
    bool complete = true;  // false: the file holds what could not be read (it is not to be rewritten as it is)
    bool readable = true;  // false: the file is there but cannot be read at all (`problem` says why)
    std::string problem;   // why entries were left out, or the file could not be read; empty when all is well
};

// The list from the text of its file.
List parse_list(std::string_view text);
// The text of the list's file.
std::string list_text(const std::vector<Entry>& list, const std::vector<int>& removed = {});
// The list in `dir` (empty when there is none), with one log line for what cannot be read.
List read_list_file(const std::filesystem::path& dir);
// Its entries only.
std::vector<Entry> read_list(const std::filesystem::path& dir);
// Writes `bytes` to `path` and syncs them; false with the reason (the system's words) when it cannot.
bool write_file(const std::filesystem::path& path, std::string_view bytes, std::string& error);
// Writes the list atomically (a temporary file of this process, then a rename). False with a reason when it
// cannot. Call it holding the ListLock.
bool write_list(const std::filesystem::path& dir, const std::vector<Entry>& list, std::string& error,
                const std::vector<int>& removed = {});
// Copies an incomplete list to "mysongs.json.corrupt-<n>" before it is rewritten; the copy's name, or empty
// (and a reason) when it cannot be made.
std::filesystem::path keep_aside(const std::filesystem::path& dir, std::string& error);

// The exclusive lock on the songs folder `dir` (flock on a lock file beside it, in the data folder): imports in
// any process take it before reading the list and keep it until they have written it, so two imports never
// share a number.
class ListLock {
public:
    // Waits for the lock, or with `wait` false takes it only when it is free.
    explicit ListLock(const std::filesystem::path& dir, bool wait = true);
    ~ListLock();
    ListLock(const ListLock&) = delete;
    ListLock& operator=(const ListLock&) = delete;
    bool held() const { return m_fd >= 0; }
    const std::string& error() const { return m_error; }  // why it is not held

private:
    int m_fd = -1;
    std::string m_error;
};

// Removes what an import killed midway left in `dir` (its temporary files). Only call it holding the ListLock:
// then no import is running.
void remove_leftovers(const std::filesystem::path& dir);

// The song as the rest of the game sees a catalogue song.
baseSong song_of(const Entry& entry);

// The imported songs and their progress, held by the data holder beside the record.
struct Book {
    std::vector<Entry> entries;
    std::vector<baseSong> songs;          // songs[i] is entries[i], with id = its song number
    std::vector<DataSongBase> records;    // progress of songs[i], with the same id

    const baseSong* find_song(int number) const;
    DataSongBase* find_record(int number);
};

// Reads the list from the songs folder and the progress from `store`; progress of songs no longer listed
// stays in the store untouched. Leftovers of an import killed midway are removed when no import runs.
Book load(engine::Prefs& store);
// The same with the list already read (`entries`, as read_list gives it).
Book load(engine::Prefs& store, std::vector<Entry> entries);
// Takes in the songs listed since `book` was loaded (imported while the game runs), with fresh progress.
void add_new(Book& book);
// Writes the progress of every listed song into `store` (merged with what is there for other songs).
void save(const Book& book, engine::Prefs& store);

}  // namespace my_songs
