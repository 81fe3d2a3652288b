// Where the game keeps the player's files: the data folder (prefs, notification schedule, screenshots).
#pragma once

#include <filesystem>

namespace engine {

// $XDG_DATA_HOME/tumbleroo, else $HOME/.local/share/tumbleroo, else ./tumbleroo-data when neither is set.
std::filesystem::path default_data_dir();

// The data folder in use: the one given to set_data_dir(), else default_data_dir().
std::filesystem::path data_dir();

// The app's data-folder option; an empty path returns to the default.
void set_data_dir(std::filesystem::path dir);

}  // namespace engine
