// The player's record of one ball: its shop values and whether the player owns it.
#pragma once

#include <string>

#include "engine/io/json.h"

// Field order is the key order of the stored text; the names are the stored keys ("Unlock" with a capital).
struct DataNV {
    std::string nameCharacter;
    int charIndex = 0;
    int price = 0;
    int type = 0;  // stored, never set or read
    int lockType = 0;
    bool Unlock = false;

    bool operator==(const DataNV&) const = default;
    ENGINE_JSON_RECORD(DataNV, nameCharacter, charIndex, price, type, lockType, Unlock)
};
