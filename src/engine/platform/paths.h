// Where the game keeps the player's files: the data folder (prefs, notification schedule, screenshots).
#pragma once

#include <filesystem>
#include <string>

namespace engine {

// $XDG_DATA_HOME/tumbleroo, else $HOME/.local/share/tumbleroo, else ./tumbleroo-data when neither is set.
std::filesystem::path default_data_dir();

// The data folder in use: the one given to set_data_dir(), else default_data_dir().
std::filesystem::path data_dir();

// The app's data-folder option; an empty path returns to the default.
void set_data_dir(std::filesystem::path dir);

// The read-only folder the game ships with (songs, catalogues, pictures, sounds): the one set, else the one
// the build was made with. The songs folder and the catalogues are found under it. No trailing '/'.
std::string assets_root();
void set_assets_root(std::string path);  // empty returns to the default

}  // namespace engine
