// The sound switch and the controller that mutes the game while it is off.
#include "menu/audio_control.h"

#include "engine/audio/audio_output.h"
#include "engine/audio/audio_player.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/io/log.h"
#include "engine/ui/image.h"

void AudioControl::on_create() {
    Instance = this;
    world().keep_across_loads(object());
    // One controller per app run, made with the menu: a new run (a new world in the same process) starts
    // with the sound on.
    enbaleSound = true;
    ApplySwitch();
}

void AudioControl::on_destroy() {
    if (Instance.get() == this) Instance = nullptr;
}

void AudioControl::OpenSound(const std::string& /*name*/) {}
void AudioControl::StopSound(const std::string& /*name*/) {}
void AudioControl::StopAllSound() {}

void AudioControl::ApplySwitch() {
    engine::World& w = world();
    if (!w.has_audio_output()) return;
    w.audio().muted = !enbaleSound;
    w.for_each_component([](engine::Component& c) {
        if (auto* player = dynamic_cast<engine::AudioPlayer*>(&c)) player->refresh_volume();
    });
}

void buttongSoundControl::on_enable() {
    _img = object()->get_component<engine::Image>();
    if (_img) _img->sprite = AudioControl::enbaleSound ? sprOn : sprOff;
}

void buttongSoundControl::ClickSound() {
    AudioControl::enbaleSound = !AudioControl::enbaleSound;
    if (AudioControl::enbaleSound) {
        if (_img) _img->sprite = sprOn;
        engine::log::info("theem dong mo am thanh bg vao");
    } else {
        if (_img) _img->sprite = sprOff;
        if (AudioControl* control = AudioControl::Instance.get()) control->StopAllSound();
    }
    if (AudioControl* control = AudioControl::Instance.get()) control->ApplySwitch();
}
