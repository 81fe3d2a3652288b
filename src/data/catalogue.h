// Reading the song and ball catalogues (songs.json, balls.json: arrays of entries keyed by field name).
#pragma once

#include <string>
#include <vector>

#include "data/base_character.h"
#include "data/base_song.h"

namespace catalogue {

inline constexpr const char* k_songs_file = "songs.json";
inline constexpr const char* k_balls_file = "balls.json";

// The folder holding the two catalogue files: engine::assets_dir() + "/catalogue" unless set otherwise.
// No trailing '/'.
std::string catalogue_path();
void set_catalogue_path(std::string path);  // empty returns to the default

// A whole file or nothing: a missing, unreadable or malformed file, or an entry with a value of the wrong
// type, gives one error log line naming the file and an empty list. An entry whose number is not its
// position is kept, with a warning. Missing keys keep the field's default.
std::vector<baseSong> read_songs(const std::string& file);
std::vector<baseCharacter> read_balls(const std::string& file);

}  // namespace catalogue
