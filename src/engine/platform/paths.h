// Where the game finds its files: the read-only assets beside the binary or under its install prefix, and
// the data folder where it keeps the player's files (prefs, notification schedule, screenshots).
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

// The assets folder for a binary in `binary_dir`: the first of <binary_dir>/assets (a copied build),
// <binary_dir>/../assets (the build tree links it there) and <binary_dir>/../share/tumbleroo/assets (an
// installed tree) that holds a catalogue folder. Empty when none does.
std::filesystem::path find_assets_dir(const std::filesystem::path& binary_dir);

// The folder of the running binary (empty when the system cannot say).
std::filesystem::path binary_dir();

// The read-only folder the game ships with (songs, catalogues, pictures, sounds): the one set, else
// $TUMBLEROO_ASSETS when set, else find_assets_dir(binary_dir()), else ./assets. Never a path fixed when the
// game was built, so a copied or installed tree runs from anywhere. No trailing '/'.
std::string assets_root();
void set_assets_root(std::string path);  // empty returns to the default

}  // namespace engine
