// The player record, stored as one compact JSON object under the prefs key "dataconfig".
#pragma once

#include <vector>

#include "data/data_nv.h"
#include "data/data_song_base.h"
#include "engine/io/json.h"

// Field order is the key order of the stored text. The initial values are those of a record built on a first
// run; a stored record missing a key reads that key as this value.
struct DataConfig {
    std::vector<DataSongBase> dataSong;  // entry i is catalogue song i
    std::vector<DataNV> dataNV;          // entry i is catalogue ball i
    int diamond = 10;
    int stamina = 10;
    int allstar = 0;  // sum of dataSong[i].star; kept so by database::checkStar
    int lastSongPlay = 0;
    int CharacterCurrent = 0;

    bool operator==(const DataConfig&) const = default;
    ENGINE_JSON_RECORD(DataConfig, dataSong, dataNV, diamond, stamina, allstar, lastSongPlay, CharacterCurrent)
};
