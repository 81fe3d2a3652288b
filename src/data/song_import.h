// Importing one of the player's songs (MP3, Ogg Vorbis, FLAC, WAV, M4A/AAC): its beat map is made, its files go to the data folder's songs folder,
// and it joins the player's own songs. Nothing is added unless all of it succeeds.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace song_import {

enum class Outcome { Imported, AlreadyImported, Refused };

struct Request {
    std::filesystem::path file;
    std::optional<std::string> title;   // else the file's ID3 title, else its name
    std::optional<std::string> artist;  // else the file's ID3 artist, else empty
};

struct Result {
    Outcome outcome = Outcome::Refused;
    std::string message;  // for the player: what happened, or why nothing was added
    // The song (the new one, or the one already imported from the same audio).
    int song = -1;
    std::string nameid;
    std::string title;
    int beats = 0;  // hops of its beat map
    double tempo_bpm = 0.0;
    double seconds = 0.0;

    // One JSON line: {"song", "nameid", "title", "beats", "tempo_bpm", "seconds"}.
    std::string json_line() const;
};

// Imports into `songs_folder` (created when missing). `progress` (optional) hears the share done, 0 to 1.
Result import_file(const Request& request, const std::filesystem::path& songs_folder,
                   const std::function<void(double)>& progress = {});

struct Removal {
    bool removed = false;
    std::string message;  // for the player: what was removed, or why nothing was
    int song = -1;
    std::string nameid;
    std::string title;

    // One JSON line: {"removed", "nameid", "title"}.
    std::string json_line() const;
};

// Removes the player's song number `song` from `songs_folder`: its files and its list entry, under the list's
// lock. The other songs keep their numbers, and its number is never given again. Its progress stays in the
// prefs store, by its audio: imported again, the song has its stars back.
Removal remove_song(int song, const std::filesystem::path& songs_folder);

// The identity of a song's audio: a hash of the file without its ID3 tags, so re-tagging keeps it.
std::string audio_hash(const std::string& bytes);

}  // namespace song_import
