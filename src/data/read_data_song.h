// Loads a song's audio from the songs folder into any audio player (the menu's preview), and names beat maps.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/routine.h"

namespace engine {
class AudioPlayer;
}

class ReadDataSong : public engine::ComponentOf<ReadDataSong> {
public:
    // The instance, stored at creation (so the menu's first showing can use it); null once it is destroyed.
    static inline engine::Handle<ReadDataSong> Instance;

    // The songs folder + "/" + FileName + ".txt".
    static std::string Load_txtMap(const std::string& FileName);
    // Where a song's file (FileName with its extension) is: the songs folder of the game, or, for a plain
    // file name found only there, the songs folder of the player's imported songs.
    static std::string song_file(const std::string& FileName);

    // Stops Aud, then loads FileName + ".mp3" from the songs folder into it; plays it when Isplay, else
    // leaves it paused at the start of the new clip. A song that cannot be loaded leaves the previous clip.
    // A newer call drops a load still under way.
    void ClipCurrent(const std::string& FileName, engine::AudioPlayer* Aud, bool Isplay);
    // The routine behind ClipCurrent.
    engine::Routine GetAudioClip(std::string url, engine::Handle<engine::AudioPlayer> Aud, bool Isplay);

    void on_create() override;
    void on_destroy() override;
};
