// Reading the song and ball catalogues (songs.json, balls.json: arrays of entries keyed by field name).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "data/base_character.h"
#include "data/base_song.h"

namespace catalogue {

inline constexpr const char* k_songs_file = "songs.json";
inline constexpr const char* k_balls_file = "balls.json";

// The folder holding the two catalogue files: engine::assets_root() + "/catalogue" unless set otherwise.
// No trailing '/'.
std::string catalogue_path();
void set_catalogue_path(std::string path);  // empty returns to the default

// A whole file or nothing: a missing, unreadable or malformed file, or an entry with a value of the wrong
// type, gives one error log line naming the file and an empty list. An entry whose number is not its
// position is kept, with a warning. Missing keys keep the field's default.
// Names that lead to files are checked: a `Nameid` that is not a plain file name, or a picture path that
// could leave the assets folder, is emptied with an error line (the entry keeps its place; that song cannot
// load, that picture is not shown).
std::vector<baseSong> read_songs(const std::string& file);
std::vector<baseCharacter> read_balls(const std::string& file);
// The same from a catalogue's text; `file` only names it in log lines.
std::vector<baseSong> parse_songs(const std::string& text, const std::string& file);
std::vector<baseCharacter> parse_balls(const std::string& text, const std::string& file);

// Empty when `name` is a plain file name (no '/', '\\', NUL, not empty, not "." or ".."); else why not.
std::string plain_file_name_problem(std::string_view name);
// Empty when `path` is a relative path that stays inside its folder ('/'-separated names, none empty, ".",
// ".." or holding '\\' or NUL); else why not. An empty path (no picture) is fine.
std::string inner_path_problem(std::string_view path);

}  // namespace catalogue
