// Reading the song and ball catalogues from their JSON files.
#include "data/catalogue.h"

#include <algorithm>
#include <fstream>
#include <mutex>
#include <sstream>

#include <fmt/format.h>

#include "data/json_shape.h"
#include "engine/io/json.h"
#include "engine/io/log.h"
#include "engine/platform/paths.h"

namespace catalogue {
namespace {

// Turns catalogue JSON into entry lists in two stages: parse_entries accepts or rejects the text
// as a whole, then checked_songs or checked_balls goes through the accepted entries and only warns
// or blanks a field. read_songs and read_balls take the text from disk, parse_songs and
// parse_balls from the caller, and both pairs share those stages. A rejected text comes back as an
// empty list plus a log line. The folder setting is the only shared state, and the readers do not
// consult it: the caller passes the file's path.
std::mutex g_path_mutex;
// Guarded by g_path_mutex; empty means no override is set.
std::string g_path;

bool read_file(const std::string& file, std::string& text) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    // An empty file sets the fail bit on `buffer`, not on `in`, so it counts as read and its empty
    // text goes on to parse_entries.
    buffer << in.rdbuf();
    if (in.bad()) return false;
    text = buffer.str();
    return true;
}

// Whole file or nothing: a catalogue with a hole would shift every later entry off its number.
template <class Entry>
std::vector<Entry> parse_entries(const std::string& text, const std::string& file, const char* what) {
    std::string error;
    auto tree = engine::json::parse(text, &error);
    if (!tree) {
        engine::log::error(fmt::format("catalogue: {} is not JSON ({}); the {} catalogue is empty", file, error, what));
        return {};
    }
    if (!tree->is_array()) {
        engine::log::error(fmt::format("catalogue: {} is not an array of entries; the {} catalogue is empty", file, what));
        return {};
    }
    // A default Entry converted to JSON is the pattern, so the expected keys and types follow the
    // record's own field list.
    const nlohmann::json shape = Entry{};
    for (std::size_t i = 0; i < tree->size(); ++i) {
        if (!json_shape::matches(shape, (*tree)[i], &error)) {
            engine::log::error(
                fmt::format("catalogue: entry {} of {} is malformed ({}); the {} catalogue is empty", i, file, error, what));
            return {};
        }
    }
    // The conversion can still throw after the shape check; catching it here gives the same empty
    // result as the other failures.
    try {
        return tree->get<std::vector<Entry>>();
    } catch (const nlohmann::json::exception& e) {
        engine::log::error(fmt::format("catalogue: {} cannot be read ({}); the {} catalogue is empty", file, e.what(), what));
        return {};
    }
}

template <class Entry>
std::vector<Entry> read_entries(const std::string& file, const char* what) {
    std::string text;
    if (!read_file(file, text)) {
        engine::log::error(fmt::format("catalogue: cannot read the {} catalogue {}; it is empty", what, file));
        return {};
    }
    return parse_entries<Entry>(text, file, what);
}

// Shown in a log line: control characters (a NUL above all) would cut or garble it.
std::string printable(std::string_view text) {
    std::string out;
    for (char c : text) {
        // The cast matters where char is signed: byte 0xC3 of a UTF-8 name would be negative, pass
        // the < 0x20 test and be escaped. With it, 0xC3 is copied as it is and a tab becomes \x09.
        if (static_cast<unsigned char>(c) < 0x20) out += fmt::format("\\x{:02x}", static_cast<unsigned char>(c));
        else out += c;
    }
    return out;
}

// Empties `field` (with an error line) when `problem` says it is unsafe.
void refuse_unsafe(std::string& field, const std::string& problem, const std::string& file, std::size_t index,
                   const char* what, const char* key, const char* consequence) {
    if (problem.empty()) return;
    engine::log::error(fmt::format("catalogue: {} {} of {}: {} \"{}\" {}; {}", what, index, file, key,
                                   printable(field), problem, consequence));
    // Cleared only after logging, because the message quotes the refused value.
    field.clear();
}

std::vector<baseSong> checked_songs(std::vector<baseSong> songs, const std::string& file) {
    for (std::size_t i = 0; i < songs.size(); ++i) {
        baseSong& song = songs[i];
        // A mismatch is only reported; the stored id is not corrected to i.
        if (song.id != static_cast<int>(i))
            engine::log::warning(fmt::format("catalogue: song {} (\"{}\") in {} has id {}; a song's id is its position",
                                             i, song.nameSong, file, song.id));
        refuse_unsafe(song.Nameid, plain_file_name_problem(song.Nameid), file, i, "song", "Nameid",
                      "the song cannot be loaded");
        // An empty picture path passes this check, while an empty Nameid is refused above.
        refuse_unsafe(song.imgCD, inner_path_problem(song.imgCD), file, i, "song", "imgCD", "no picture is shown");
    }
    return songs;
}

std::vector<baseCharacter> checked_balls(std::vector<baseCharacter> balls, const std::string& file) {
    for (std::size_t i = 0; i < balls.size(); ++i) {
        baseCharacter& ball = balls[i];
        if (ball.charIndex != static_cast<int>(i))
            engine::log::warning(
                fmt::format("catalogue: ball {} (\"{}\") in {} has charIndex {}; a ball's charIndex is its position", i,
                            ball.nameCharacter, file, ball.charIndex));
        refuse_unsafe(ball.Spcharacter, inner_path_problem(ball.Spcharacter), file, i, "ball", "Spcharacter",
                      "no picture is shown");
    }
    return balls;
}

}  // namespace

// Returns a copy made under the lock, so a later set_catalogue_path cannot change the string the
// caller holds.
std::string catalogue_path() {
    std::lock_guard lock(g_path_mutex);
    return g_path.empty() ? engine::assets_root() + "/catalogue" : g_path;
}

// Trailing slashes go before the lock is taken: "a//" becomes "a", but a lone "/" stays, since the
// loop keeps at least one character.
void set_catalogue_path(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    std::lock_guard lock(g_path_mutex);
    g_path = std::move(path);
}

std::string plain_file_name_problem(std::string_view name) {
    if (name.empty()) return "is empty";
    if (name.find('\0') != std::string_view::npos) return "holds a NUL";
    if (name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos)
        return "holds a folder separator";
    // Compares the whole name, so dots inside one are accepted, as in "a..b".
    if (name == "." || name == "..") return "names a folder";
    return {};
}

std::string inner_path_problem(std::string_view path) {
    if (path.empty()) return {};
    if (path.find('\0') != std::string_view::npos) return "holds a NUL";
    if (path.find('\\') != std::string_view::npos) return "holds a backslash";
    if (path.front() == '/') return "is an absolute path";
    std::size_t start = 0;
    // Runs while start <= size so that a trailing slash is caught: for "a/" the second pass starts
    // at 2, finds an empty part and refuses it. "a/b" yields "a", then "b", and ends with start at
    // 4.
    while (start <= path.size()) {
        // With no further '/', find gives npos and min cuts it to the path's end.
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string_view part = path.substr(start, end - start);
        if (part.empty()) return "holds an empty folder name";
        if (part == "." || part == "..") return "holds \"" + std::string(part) + "\"";
        start = end + 1;
    }
    return {};
}

// After a failed read the list is empty, so the checks add no log lines.
std::vector<baseSong> read_songs(const std::string& file) { return checked_songs(read_entries<baseSong>(file, "song"), file); }

std::vector<baseCharacter> read_balls(const std::string& file) {
    return checked_balls(read_entries<baseCharacter>(file, "ball"), file);
}

std::vector<baseSong> parse_songs(const std::string& text, const std::string& file) {
    return checked_songs(parse_entries<baseSong>(text, file, "song"), file);
}

std::vector<baseCharacter> parse_balls(const std::string& text, const std::string& file) {
    return checked_balls(parse_entries<baseCharacter>(text, file, "ball"), file);
}

}  // namespace catalogue
