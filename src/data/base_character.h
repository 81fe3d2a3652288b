// One ball of the ball catalogue (assets/catalogue/balls.json): authored content the game never changes.
#pragma once

#include <string>

#include "engine/io/json.h"

struct baseCharacter {
    std::string nameCharacter;
    int charIndex = 0;  // equals the entry's position in the catalogue
    int price = 0;      // diamonds
    int lockType = 0;   // 0 owned from the start, 1 unlocked by a video, 2 bought with diamonds
    std::string Spcharacter;  // the ball's picture, a path under assets/

    bool operator==(const baseCharacter&) const = default;
    ENGINE_JSON_RECORD(baseCharacter, nameCharacter, charIndex, price, lockType, Spcharacter)
};
