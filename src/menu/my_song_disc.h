// Disc pictures of song rows: the catalogue's own picture, or one drawn from the title for the player's songs.
#pragma once

#include <memory>
#include <string>

#include "data/base_song.h"
#include "engine/io/picture.h"

namespace engine {
class Sprite;
}

// The song's disc: its catalogue picture, or, when it has none (an imported song), the disc of its title.
std::shared_ptr<engine::Sprite> disc_picture(const baseSong& song);

// A 256 x 256 disc for a title: a colour taken from the title, grooves, a label with its initials (A-Z, 0-9;
// other characters are skipped; "?" when none is left). The same title always gives the same picture.
engine::Picture title_disc(const std::string& title);
