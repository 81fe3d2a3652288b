// The song row: drawing it from the record, the heart, play, the two ways to unlock, the preview, and removing
// one of the player's own songs.
#include "menu/thanh_song.h"

#include <algorithm>
#include <string>

#include "common/rota.h"
#include "data/data.h"
#include "data/database.h"
#include "data/my_songs.h"
#include "engine/audio/audio_player.h"
#include "engine/core/ref_map.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/io/log.h"
#include "engine/render/animator.h"
#include "engine/render/sprite.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "menu/controll_menu.h"
#include "menu/my_song_disc.h"

namespace {

// Darkens the disc of a locked row; checkStar puts white back once the song is unlocked.
const engine::Color k_locked_tint{0.5f, 0.5f, 0.5f, 1.0f};

// This helper and the ones below skip a null widget, so a row that lacks one still draws the rest.
void show(engine::SceneObject* o, bool shown) {
    if (o) o->set_active(shown);
}

// Switches the whole object that carries the component, not just the component, so anything else
// on that object goes with it.
void show(engine::Component* c, bool shown) {
    if (c) c->object()->set_active(shown);
}

void set_text(engine::Text* t, std::string value) {
    if (t) t->set_text(std::move(value));
}

void tint(engine::Image* image, engine::Color color) {
    if (image) image->color = color;
}

void picture(engine::Image* image, const std::shared_ptr<engine::Sprite>& sprite) {
    if (image) image->sprite = sprite;
}

}  // namespace

// Looked up afresh on each call, so the row holds no pointer into the database. A missing database
// and a missing record end in the same null and the same log line.
DataSongBase* thanhSong::entry() const {
    database* db = database::Instance.get();
    DataSongBase* e = db ? db->find_song_record(indexSong) : nullptr;
    if (!e) engine::log::error("thanhSong: no record for song " + std::to_string(indexSong));
    return e;
}

const baseSong* thanhSong::song() const {
    database* db = database::Instance.get();
    const baseSong* s = db ? db->find_song(indexSong) : nullptr;
    if (!s) engine::log::error("thanhSong: song " + std::to_string(indexSong) + " is not in the catalogue");
    return s;
}

// Every widget pointer of the row needs its line here: one left out would still point at the
// template's widget after a copy, and the copy would draw into the template. The sprite arrays are
// shared pictures, not parts of the tree, so they stay as they are.
void thanhSong::remap(const engine::RefMap& map) {
    map.remap(avaSong);
    map.remap(imgLike);
    map.remap(imgbtnPlay);
    map.remap(imgKhung);
    map.remap(txtNameSong);
    map.remap(txtUnlock);
    map.remap(txtPriceDiamond);
    map.remap(txt_highscore);
    map.remap_all(btnType);
    map.remap(star);
    map.remap(Gift);
    map.remap(highscore);
    map.remap_all(imgStar);
    map.remap(CdRotate);
    map.remap(My_im);
    map.remap(Gift_Anim);
    map.remap(btnRemove);
}

void thanhSong::on_start() {
    if (const baseSong* s = song()) {
        ControllMenu* menu = ControllMenu::Instance.get();
        // The menu's own disc picture is preferred; the free function of the same name, reached
        // with the leading ::, serves when there is no menu.
        if (avaSong) avaSong->sprite = menu ? menu->disc_picture(indexSong) : ::disc_picture(*s);
        set_text(txtNameSong, s->nameSong);
    }
    // Indices from k_first_song up belong to the player's own songs, the only ones that can be
    // removed.
    show(btnRemove, indexSong >= my_songs::k_first_song);
    checkStar();
    checkFavorite();
    checkKhung();
}

void thanhSong::clickRemove() {
    if (ControllMenu* menu = ControllMenu::Instance.get()) menu->ask_remove(indexSong);
}

// Redraws everything that depends on the lock. It runs again after an unlock, so the unlocked
// branch has to undo what the locked one set: the dark disc, the unlock text and the two unlock
// buttons.
void thanhSong::checkStar() {
    const DataSongBase* e = entry();
    const baseSong* s = song();
    if (!e || !s) return;
    if (e->unlock) {
        // One text widget serves both states: the artist here, the way to unlock when locked.
        set_text(txtUnlock, s->nameBand);
        show(highscore, true);
        set_text(txt_highscore, std::to_string(e->score));
        show(btnType[0], true);
        show(btnType[1], false);
        show(btnType[2], false);
        show(imgLike, true);
        tint(My_im, engine::k_white);
        tint(imgbtnPlay, engine::k_white);
        show(star, true);
        // Stars fill from the left: a record of 2 gives the first two the lit picture and the
        // third the empty one.
        for (int k = 0; k < 3; ++k) picture(imgStar[static_cast<std::size_t>(k)], sprStar[k < e->star ? 1 : 0]);
        tint(avaSong, engine::k_white);
        return;
    }
    show(highscore, false);
    tint(My_im, engine::k_white);
    tint(imgbtnPlay, engine::k_white);
    show(imgLike, false);
    tint(avaSong, k_locked_tint);
    show(txtUnlock, true);
    show(Gift, false);
    if (s->typeUnlock == Data::LockByGem) {
        show(btnType[2], true);
        set_text(txtUnlock, "Unlock by Gem");
        set_text(txtPriceDiamond, std::to_string(s->priceUnlock));
        show(star, false);
    } else if (s->typeUnlock == Data::LockByads) {
        show(btnType[1], true);
        set_text(txtUnlock, "Watch ads to unlock");
        show(star, false);
    }
}

void thanhSong::checkFavorite() {
    const DataSongBase* e = entry();
    if (e) picture(imgLike, sprLike[e->like ? 1 : 0]);
}

// The row whose song is the menu's lastMusic gets the frame, the spinning disc and the second
// button picture. Without a menu no row counts as current.
void thanhSong::checkKhung() {
    ControllMenu* menu = ControllMenu::Instance.get();
    const bool current = menu && indexSong == menu->lastMusic;
    RotateCD(current);
    picture(imgbtnPlay, sprbtnPlay[current ? 1 : 0]);
    show(imgKhung, current);
}

// Puts the row back to its idle look. It changes widgets only; the music itself is not touched.
void thanhSong::offbtnPlay() {
    RotateCD(false);
    picture(imgbtnPlay, sprbtnPlay[0]);
    show(imgKhung, false);
}

// The spin is switched through the component's enabled flag, so the disc object stays visible
// either way. glm::quat takes w first, which makes the value below the identity rotation.
void thanhSong::RotateCD(bool state) {
    if (!CdRotate) return;
    CdRotate->set_enabled(state);
    // A disc that stops spinning comes to rest upright.
    if (!state) CdRotate->object()->set_local_rotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
}

// The flag in the record and the database's list of favourites change together. Both lookups are
// checked before either is written, so one cannot change without the other.
void thanhSong::clickLike() {
    DataSongBase* e = entry();
    database* db = database::Instance.get();
    if (!e || !db) return;
    e->like = !e->like;
    std::vector<int>& favourites = db->listFavorite;
    if (e->like) {
        picture(imgLike, sprLike[1]);
        favourites.push_back(indexSong);
    } else {
        picture(imgLike, sprLike[0]);
        // The test against end() is needed because erasing end() is undefined when the song is not
        // in the list.
        if (auto it = std::find(favourites.begin(), favourites.end(), indexSong); it != favourites.end())
            favourites.erase(it);
    }
}

// Hands the song to the menu and brings up the loading screen; the record of the last song played
// is written first.
void thanhSong::clickPlay() {
    database* db = database::Instance.get();
    ControllMenu* menu = ControllMenu::Instance.get();
    if (!db || !menu) return;
    db->dataConfig.lastSongPlay = indexSong;
    menu->SetSongplay(indexSong, false);
    show(menu->LoadingGame, true);
}

void thanhSong::clickWatchAds() {
    // Favourite rows are destroyed when their tab is chosen again: the result may outlive this row.
    ControllMenu::watch_video(*this, [this](engine::RewardedResult result) { HandleShowResult(result); });
}

// Only a video watched to the end unlocks the song. A skipped one leaves the row as it was and
// tells the player nothing; a failed one shows a message.
void thanhSong::HandleShowResult(engine::RewardedResult result) {
    switch (result) {
        case engine::RewardedResult::Failed:
            engine::log::error("The ad failed to be shown.");
            HandleSongFail();
            break;
        case engine::RewardedResult::Skipped:
            engine::log::info("The ad was skipped before reaching the end.");
            break;
        case engine::RewardedResult::Finished: HandleSongComplete(); break;
    }
}

void thanhSong::HandleSongComplete() {
    // Restored before the record is looked up, so time runs at normal speed again even when the
    // function returns early.
    world().time.time_scale = 1.0f;
    DataSongBase* e = entry();
    if (!e) return;
    e->unlock = true;
    // checkStar reads the unlock flag, so it has to follow the line that sets it.
    checkStar();
    show(btnType[0], true);
    show(btnType[1], false);
    ControllMenu* menu = ControllMenu::Instance.get();
    database* db = database::Instance.get();
    // Only the row of the menu's current track goes straight on into the game; any other row is
    // just unlocked.
    if (!menu || !db || indexSong != menu->lastMusic) return;
    if (menu->Playsong) menu->Playsong->interactable = true;
    db->dataConfig.lastSongPlay = indexSong;
    menu->SetSongplay(indexSong, false);
    show(menu->LoadingGame, true);
}

void thanhSong::HandleSongFail() {
    if (ControllMenu* menu = ControllMenu::Instance.get()) menu->show_message("Watch ads Failed!");
}

void thanhSong::clickDiamond() {
    database* db = database::Instance.get();
    ControllMenu* menu = ControllMenu::Instance.get();
    DataSongBase* e = entry();
    const baseSong* s = song();
    // Every lookup is checked before any diamond is taken, so a missing record or catalogue entry
    // costs the player nothing.
    if (!db || !menu || !e || !s) return;
    // A balance equal to the price is enough: 50 diamonds buy a song priced 50 and leave 0.
    if (db->dataConfig.diamond < s->priceUnlock) {
        menu->show_message("Out of diamond");
        return;
    }
    db->dataConfig.diamond -= s->priceUnlock;
    menu->changeTextDiamond();
    tint(My_im, engine::k_white);
    e->unlock = true;
    checkStar();
    // Unlike the video unlock, this does not start the game: it only makes the menu's play button
    // usable and notes the song.
    if (indexSong == menu->lastMusic) {
        if (menu->Playsong) menu->Playsong->interactable = true;
        db->dataConfig.lastSongPlay = indexSong;
    }
}

// The preview button on the disc. A row without the frame switches the music to its song; a row
// with the frame showing toggles between pause and resume.
void thanhSong::btnPlayMucsic() {
    ControllMenu* menu = ControllMenu::Instance.get();
    database* db = database::Instance.get();
    const DataSongBase* e = entry();
    if (!menu || !db || !e) return;
    // Asking active_in_hierarchy means the play button must really be showing, with its parents
    // active too; a locked song gets no preview.
    if (indexSong == menu->lastMusic || !e->unlock || !btnType[0] || !btnType[0]->active_in_hierarchy()) return;
    if (menu->Playsong) menu->Playsong->interactable = true;
    db->dataConfig.lastSongPlay = indexSong;
    if (imgKhung && imgKhung->object()->active_self()) {
        // The picture on the button is the toggle's only state: the second one means playing, so a
        // press pauses.
        if (imgbtnPlay && imgbtnPlay->sprite == sprbtnPlay[1]) {
            picture(imgbtnPlay, sprbtnPlay[0]);
            RotateCD(false);
            if (menu->audioBG) menu->audioBG->pause();
        } else {
            picture(imgbtnPlay, sprbtnPlay[1]);
            RotateCD(true);
            if (menu->audioBG) menu->audioBG->resume();
        }
        return;
    }
    picture(imgbtnPlay, sprbtnPlay[1]);
    RotateCD(true);
    menu->swapMusic(indexSong);
    show(imgKhung, true);
}
