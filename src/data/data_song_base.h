// The player's record of one song: best stars and score, favourite flag, unlocked flag.
#pragma once

#include <string>

#include "engine/io/json.h"

// Field order is the key order of the stored text; the names are the stored keys.
struct DataSongBase {
    int id = 0;  // the song index: position in the catalogue and in the record
    std::string nameSong;
    int star = 0;   // best stars earned, 0 to 3
    int score = 0;  // best score
    bool like = false;
    bool unlock = false;
    std::string typersong;  // genre copy; the menu sorts rows by this copy

    bool operator==(const DataSongBase&) const = default;
    ENGINE_JSON_RECORD(DataSongBase, id, nameSong, star, score, like, unlock, typersong)
};
