// One song of the song catalogue (assets/catalogue/songs.json): authored content the game never changes.
#pragma once

#include <string>

#include "engine/io/json.h"

struct baseSong {
    std::string nameSong;
    std::string nameBand;
    int id = 0;              // equals the entry's position in the catalogue
    std::string typeUnlock;  // "" free from the start, Data::LockByGem or Data::LockByads
    int priceUnlock = 0;     // diamonds, when typeUnlock is "diamond"
    int star = 0;
    int score = 0;
    std::string imgCD;  // disc picture, a path under assets/ ("pictures/discs/x.png")
    std::string typeNew;
    bool like = false;
    std::string Nameid;     // base name of Nameid.txt (beat map) and Nameid.mp3 in the songs folder
    std::string typerSong;  // "US", "KPOP", "EDM" or "VPOP"

    bool operator==(const baseSong&) const = default;
    ENGINE_JSON_RECORD(baseSong, nameSong, nameBand, id, typeUnlock, priceUnlock, star, score, imgCD, typeNew, like,
                       Nameid, typerSong)
};
