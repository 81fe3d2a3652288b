// The sound switch: the shared sound controller and the menu button that turns the game's sound on and off.
#pragma once

#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"

namespace engine {
class Image;
class Sprite;
}  // namespace engine

// On an object of its own that survives scene loads. While the switch is off the game's music and sound
// effects are silent (the song's clock runs on, so a run plays the same either way).
class AudioControl : public engine::ComponentOf<AudioControl> {
public:
    static inline engine::Handle<AudioControl> Instance;
    // The switch; on at every app start, never stored.
    static inline bool enbaleSound = true;

    void on_create() override;
    void on_destroy() override;

    void OpenSound(const std::string& name);
    void StopSound(const std::string& name);
    void StopAllSound();

    // Makes the audio output follow the switch: muted while it is off, every player's volume at once.
    void ApplySwitch();
};

class buttongSoundControl : public engine::ComponentOf<buttongSoundControl> {
public:
    std::shared_ptr<engine::Sprite> sprOn;
    std::shared_ptr<engine::Sprite> sprOff;

    void on_enable() override;
    void ClickSound();

private:
    engine::Image* _img = nullptr;
};
