// The menu controller: showing the menu, the genre and favourites lists, the tab bar, the current song and
// its music, the totals, the message panel, the stamina counter, the rewards and the small handlers.
#include "menu/controll_menu.h"

#include <algorithm>
#include <fmt/format.h>

#include "data/database.h"
#include "data/my_songs.h"
#include "data/song_import.h"
#include "engine/audio/audio_player.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/io/asset_loader.h"
#include "engine/io/log.h"
#include "engine/platform/device.h"
#include "engine/render/sprite.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "data/beat_map.h"
#include "data/read_data_song.h"
#include "menu/my_song_disc.h"
#include "menu/my_song_import.h"
#include "menu/thanh_song.h"

namespace {

// Scene fields start out null, so these helpers treat a missing object as nothing to do; handlers
// can call them without checking first.
void show(engine::SceneObject* o, bool shown) {
    if (o) o->set_active(shown);
}

bool active(const engine::SceneObject* o) { return o && o->active_self(); }
// Unlike active(), this is false when a parent is hidden, so it tells whether a list is really in
// view and not just whether its own flag is on.
bool active_in_scene(const engine::SceneObject* o) { return o && o->active_in_hierarchy(); }

void set_text(engine::Text* t, std::string value) {
    if (t) t->set_text(std::move(value));
}

// The rows of a list container (children carrying a song row).
template <class Visit>
void for_each_row(engine::SceneObject* content, Visit visit) {
    if (!content) return;
    // A destroyed row stays among the children until the end of the frame, so rows pending
    // destruction are skipped here.
    for (auto& child : content->children())
        if (auto* row = child->get_component<thanhSong>(); row && !child->is_destroy_pending()) visit(*row);
}

}  // namespace

void ControllMenu::on_create() {
    Instance = this;
    // The whole menu tree has to outlive scene loads, so its root is kept when it is set;
    // otherwise only this object is.
    world().keep_across_loads(ZedurorGame ? ZedurorGame : object());
    // Gives runtime() the name that invoke("runtime", ...) looks up, so it must be registered
    // before the stamina counter starts.
    register_call("runtime", [this] { runtime(); });
}

void ControllMenu::on_destroy() {
    // Clears the handle only if it still points here; a controller created later keeps its place.
    if (Instance.get() == this) Instance = nullptr;
}

void ControllMenu::on_enable() {
    show(BG, true);
    database* db = database::Instance.get();
    if (!db) {
        engine::log::error("ControllMenu: no player data holder; the menu stays empty");
        return;
    }
    countSong = static_cast<int>(db->dataConfig.dataSong.size());
    // loadLastSong() takes its song from lastsong, so both fields are set from the record before
    // the call.
    lastsong = lastMusic = db->dataConfig.lastSongPlay;
    loadLastSong(true);
    // The first showing builds the rows. (Asking whether the "EDM" list is still empty would build every row
    // again at each showing for a catalogue without an "EDM" song.)
    if (!m_rows_built) {
        m_rows_built = true;
        build_rows();
    } else {
        // The list in view shows the stars and best score the last game earned (not only the "EDM" one).
        for (engine::SceneObject* content :
             {contentFavorite, contentUS, contentKPOP, contentEDM, contentVPOP, contentMySongs}) {
            // Lists out of view are left alone: choose_genre() refreshes a genre list when it
            // opens, and clickFavorite() builds its rows afresh.
            if (!active_in_scene(content)) continue;
            for_each_row(content, [content, this](thanhSong& row) {
                row.checkKhung();
                row.checkFavorite();
                row.checkStar();
                if (content == contentEDM) engine::log::info("zzz" + row.object()->name());
            });
        }
    }
    changeTextDiamond();
    set_text(txtAllStar, std::to_string(db->dataConfig.allstar));
}

// Makes the rows of the catalogue songs first, then those of the player's own songs, and collects
// the liked ones in listFavorite on the way. It only appends, so a second run would double both
// the rows and the favourites; m_rows_built guards against that.
void ControllMenu::build_rows() {
    m_rows_built = true;
    database* db = database::Instance.get();
    int unmatched = 0;
    for (int i = 0; i < countSong; ++i) {
        const DataSongBase& e = db->dataConfig.dataSong[static_cast<std::size_t>(i)];
        // The genre must match exactly. An entry with any other genre gets no row, is not
        // collected as a favourite and is not counted as unmatched.
        engine::SceneObject* content = e.typersong == "US"     ? contentUS
                                       : e.typersong == "KPOP" ? contentKPOP
                                       : e.typersong == "EDM"  ? contentEDM
                                       : e.typersong == "VPOP" ? contentVPOP
                                                               : nullptr;
        if (!content) continue;
        // Entry i is catalogue song i: one past a shrunken catalogue's end (or numbered as another song, which
        // has a row of its own) has nothing to show or play.
        if (e.id != i || !db->find_song(i)) {
            ++unmatched;
            continue;
        }
        add_row(content, e.id);
        if (e.like) db->listFavorite.push_back(i);
    }
    if (unmatched > 0)
        engine::log::warning(fmt::format("ControllMenu: {} entries of the record match no catalogue song; no rows "
                                         "for them",
                                         unmatched));
    // The player's songs are known by the id in their record, not by their position in the list,
    // so removing one does not renumber the others.
    for (const DataSongBase& e : db->mySongs.records) {
        add_row(contentMySongs, e.id);
        if (e.like) db->listFavorite.push_back(e.id);
    }
}

void ControllMenu::add_my_song_row(int index) {
    // Before the first showing there are no rows yet: build_rows() will make this one with the rest.
    if (m_rows_built) add_row(contentMySongs, index);
}

void ControllMenu::ask_remove(int index) {
    database* db = database::Instance.get();
    const baseSong* song = db ? db->mySongs.find_song(index) : nullptr;
    if (!song) return;
    // Remembered only once the song is known to exist; confirm_remove() takes the index from here,
    // since the REMOVE button passes none.
    m_remove_song = index;
    set_text(txtRemove, fmt::format("Remove \"{}\" from your songs?", song->nameSong));
    show(panelRemove, true);
}

void ControllMenu::confirm_remove() {
    show(panelRemove, false);
    // Taking the index also resets it to -1, so a second confirm without a new question stops at
    // the check below. When an import is running the request is dropped too, and the player has to
    // ask again.
    const int index = std::exchange(m_remove_song, -1);
    database* db = database::Instance.get();
    if (!db || index < 0) return;
    // An import holds the list's lock until it is done: the menu does not wait for it.
    if (MySongImport* importer = MySongImport::Instance.get(); importer && (importer->busy() || importer->waiting())) {
        show_message("A song is being imported: remove this one when it is done.");
        return;
    }
    // The files and the list entry go first; the book, the favourites and the rows follow only if
    // that succeeded, so a failed removal leaves the menu as it was.
    const song_import::Removal removal = song_import::remove_song(index, my_songs::folder());
    engine::log::info(removal.message);
    if (removal.removed) {
        my_songs::Book& book = db->mySongs;
        // entries, songs and records run in parallel: position i is the same song in all three, so
        // the same position is erased from each. Erasing from only one would pair every later song
        // with another song's data. The loop ends at once because the positions have shifted.
        for (std::size_t i = 0; i < book.songs.size(); ++i) {
            if (book.songs[i].id != index) continue;
            book.entries.erase(book.entries.begin() + static_cast<std::ptrdiff_t>(i));
            book.songs.erase(book.songs.begin() + static_cast<std::ptrdiff_t>(i));
            book.records.erase(book.records.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
        std::erase(db->listFavorite, index);
        // The same song can have a row in both lists. Genre lists are not searched, as they hold
        // catalogue songs only.
        for (engine::SceneObject* content : {contentMySongs, contentFavorite}) {
            if (!content) continue;
            for (auto& child : content->children()) {
                auto* row = child->get_component<thanhSong>();
                if (!row || row->indexSong != index) continue;
                child->set_active(false);  // out of the list at once; removed at the end of the frame
                world().destroy(child.get());
            }
        }
        // The menu's own song goes back to the first one when it was this one.
        if (lastMusic == index) song_failed_to_load(index);
    }
    // Shown after success and failure alike; the text comes from the removal itself.
    show_message(removal.message);
}

thanhSong* ControllMenu::add_row(engine::SceneObject* content, int index) {
    if (!thanhSongTemplate || !content) return nullptr;
    engine::SceneObject* copy = world().instantiate(*thanhSongTemplate->object(), content);
    copy->set_name(fmt::format("thanhSong {}", index));
    auto* row = copy->get_component<thanhSong>();
    // The index is set before the copy is switched on, so with an inactive template whatever runs
    // on activation already finds its song.
    row->indexSong = index;
    copy->set_active(true);
    return row;
}

void ControllMenu::refresh_rows(engine::SceneObject* content) {
    for_each_row(content, [](thanhSong& row) {
        row.checkKhung();
        row.checkFavorite();
        row.checkStar();
    });
}

// Shows the title and disc of lastsong and hands its music to the player. Callers set lastsong
// first; if that song is unknown, the header and the music stay as they were.
void ControllMenu::loadLastSong(bool IsPlay) {
    database* db = database::Instance.get();
    const baseSong* song = db ? db->find_song(lastsong) : nullptr;
    if (!song) {
        engine::log::error(fmt::format("ControllMenu: song {} is not in the catalogue", lastsong));
        return;
    }
    set_text(txtLastSong, song->nameSong);
    if (cd) cd->sprite = disc_picture(lastsong);
    SetSongplay(lastsong, IsPlay);
}

void ControllMenu::SetSongplay(int index, bool Isplay) {
    database* db = database::Instance.get();
    const baseSong* song = db ? db->find_song(index) : nullptr;
    ReadDataSong* reader = ReadDataSong::Instance.get();
    if (!song || !reader) {
        engine::log::error(fmt::format("ControllMenu: cannot set the menu music to song {}", index));
        return;
    }
    // The reader finds the clip by the song's Nameid, not by its index, and is given audioBG as
    // the player to use.
    reader->ClipCurrent(song->Nameid, audioBG, Isplay);
}

void ControllMenu::song_failed_to_load(int failed) {
    database* db = database::Instance.get();
    if (!db) return;
    // lastMusic is the song the menu shows and plays; starting a row's song does not change it.
    int previous = lastMusic != failed ? lastMusic : 0;
    // With lastMusic 7 and failed 12 the menu returns to 7; with both 12 it falls back to song 0.
    // If song 0 itself failed there is nothing else to try, and stopping here avoids loading the
    // same song again.
    if (previous == failed || !db->find_song(previous)) return;
    // The record is changed as well, because on_enable() reads lastSongPlay and would otherwise
    // bring the failed song back at the next showing.
    db->dataConfig.lastSongPlay = previous;
    lastsong = lastMusic = previous;
    loadLastSong(true);
}

void ControllMenu::clickPlay() {
    show(LoadingGame, true);
    // The loading screen covers the menu from here on, so the preview music is paused with it.
    if (audioBG) audioBG->pause();
}

std::array<engine::SceneObject*, 6> ControllMenu::views() const {
    return {ObjFavorite, ObjUSSongs, ObjKPOPSongs, ObjEDMSongs, ObjVPOPSongs, ObjMySongs};
}

void ControllMenu::choose_genre(engine::SceneObject* view, engine::SceneObject* line, engine::SceneObject* content) {
    // Choosing the open tab again does nothing, so its rows are not refreshed twice.
    if (active(view)) return;
    for (engine::SceneObject* other : views()) {
        if (other != view && active(other)) {
            // One call hides all views and markers, so the first other open view found is enough
            // to end the search.
            Set_FalseScrollView();
            break;
        }
    }
    show(view, true);
    show(line, true);
    // Must come after the view is shown: the content only counts as in view once its parents are
    // active. This catches up on changes that on_enable() skipped while the list was hidden.
    if (active_in_scene(content)) refresh_rows(content);
}

void ControllMenu::clickUSSongs() { choose_genre(ObjUSSongs, lineUSSongs, contentUS); }
void ControllMenu::clickKPOPSongs() { choose_genre(ObjKPOPSongs, lineKPOPSongs, contentKPOP); }
void ControllMenu::clickEDMSongs() { choose_genre(ObjEDMSongs, lineEDMSongs, contentEDM); }
void ControllMenu::clickVPOPSongs() { choose_genre(ObjVPOPSongs, lineVPOPSongs, contentVPOP); }
void ControllMenu::clickMySongs() { choose_genre(ObjMySongs, lineMySongs, contentMySongs); }

// The favourites are rebuilt from listFavorite at each opening instead of being refreshed, so
// songs liked or unliked since the last time come out right.
void ControllMenu::clickFavorite() {
    if (active(ObjFavorite)) return;
    for (engine::SceneObject* genre : {ObjUSSongs, ObjKPOPSongs, ObjEDMSongs, ObjVPOPSongs, ObjMySongs}) {
        if (active(genre)) {
            Set_FalseScrollView();
            break;
        }
    }
    show(lineFavorite, true);
    show(ObjFavorite, true);
    if (!contentFavorite) return;
    for (auto& child : contentFavorite->children()) {
        // Hidden at once so the list no longer counts it; removed at the end of the frame.
        child->set_active(false);
        world().destroy(child.get());
    }
    // The old rows are gone by now even if the data holder is missing; the list is then simply
    // empty.
    database* db = database::Instance.get();
    if (!db) return;
    for (int index : db->listFavorite) {
        if (thanhSong* row = add_row(contentFavorite, index)) row->object()->set_local_scale(glm::vec3(1.0f));
    }
}

void ControllMenu::Set_FalseScrollView() {
    for (engine::SceneObject* view : views()) show(view, false);
    for (engine::SceneObject* line :
         {lineFavorite, lineUSSongs, lineKPOPSongs, lineEDMSongs, lineVPOPSongs, lineMySongs})
        show(line, false);
}

void ControllMenu::ScrollViewUpdate() {
    auto* bar = MenuBt ? MenuBt->get_component<engine::UiRect>() : nullptr;
    auto* pinned = PosMenu ? PosMenu->get_component<engine::UiRect>() : nullptr;
    auto* resting = PosDefault ? PosDefault->get_component<engine::UiRect>() : nullptr;
    if (!bar || !pinned || !resting) return;
    // Pinned exactly while its resting place has reached the pinned one. Decided from the resting place, not
    // from where the bar stands now, so a jump of the list (a shorter list shown, the list pulled back to its
    // top at one go) never leaves the bar pinned over the header.
    const float resting_height = bar->canvas_pivot().y + (resting->anchored_position.y - bar->anchored_position.y);
    if (resting_height >= pinned->canvas_pivot().y) {
        // Moves the anchor by the gap that is left on the canvas. In the same example 420 - 500 =
        // -80 takes the anchor from 100 to 20. Once the bar is in place the gap is 0 and repeated
        // calls change nothing.
        bar->anchored_position.y += pinned->canvas_pivot().y - bar->canvas_pivot().y;
        show(groundmenu, true);
    } else {
        bar->anchored_position.y = resting->anchored_position.y;
        show(groundmenu, false);
    }
}

void ControllMenu::showPanel(engine::SceneObject* panel) {
    // Toggles by what is visible: a panel whose parent is hidden counts as closed and is set
    // active.
    if (panel) panel->set_active(!panel->active_in_hierarchy());
}

void ControllMenu::changeTextDiamond() {
    if (database* db = database::Instance.get()) set_text(txtDiamond, std::to_string(db->dataConfig.diamond));
}

void ControllMenu::OnChangedMenu(engine::ScrollList* /*RECT*/) {}
void ControllMenu::SetWidthScroll(int /*Count*/) {}

void ControllMenu::swapMusic(int index) {
    for (engine::SceneObject* content :
         {contentKPOP, contentUS, contentEDM, contentFavorite, contentVPOP, contentMySongs}) {
        if (!active_in_scene(content)) continue;
        for_each_row(content, [this](thanhSong& row) {
            // Compares with the old lastMusic, so this loop has to run before the new index is
            // stored; otherwise the new song's button would be reset and the old one left on.
            if (row.indexSong == lastMusic) row.offbtnPlay();
        });
    }
    lastMusic = index;
    database* db = database::Instance.get();
    if (const baseSong* song = db ? db->find_song(index) : nullptr) {
        set_text(txtLastSong, song->nameSong);
        if (cd) cd->sprite = disc_picture(index);
    }
    SetSongplay(index, true);
}

// The name is taken by value because the routine is suspended while the file loads, and a
// reference to the caller's string might not last that long.
engine::Routine ControllMenu::ReadTextFile(std::string name) {
    auto request = engine::asset_loader().load_text(ReadDataSong::song_file(name));
    co_await engine::wait_load(request);
    if (!request->ok()) {
        engine::log::error("ControllMenu: " + name + ": " + request->error());
        co_return;
    }
    // The same reading as the play screen's, so the menu and the game agree on every map.
    BeatMap map = parse_beat_map(request->text(), name);
    if (!map.ok()) {
        engine::log::error("ControllMenu: " + map.error);
        co_return;
    }
    // Reached only after a good load and parse, so on either failure nodes keeps the map it had.
    nodes = std::move(map.times);
}

void ControllMenu::Cd_animBeat() {}
void ControllMenu::TimeoutGame() {}
void ControllMenu::TimeInGame() {}

// The first tick comes one second after the start, and runtime() schedules each further one.
// Calling this while the counter runs would add a second chain of ticks.
void ControllMenu::CounterTimeStamina() { invoke("runtime", 1.0f); }

std::string ControllMenu::stamina_text(int seconds) {
    const int minutes = seconds / 60;
    const int rest = seconds % 60;
    // Both parts are padded to two digits; under 600 seconds means fewer than ten minutes. 299
    // gives "04 : 59", 65 gives "01 : 05" and 600 gives "10 : 00".
    return fmt::format("{}{} : {}{}", seconds < 600 ? "0" : "", minutes, rest <= 9 ? "0" : "", rest);
}

void ControllMenu::runtime() {
    // Returning without a new invoke ends the chain; after RunTime is set again,
    // CounterTimeStamina() has to restart it.
    if (!RunTime) return;
    // The label reaches "00 : 00" first and the stamina point comes one tick later, when the count
    // is reloaded with 300 and drops straight to 299. From then on a point comes every 300 ticks.
    if (timecurrent <= 0) {
        timecurrent = k_stamina_period;
        if (database* db = database::Instance.get()) ++db->dataConfig.stamina;
    }
    --timecurrent;
    set_text(txtTimeStamina, stamina_text(timecurrent));
    invoke("runtime", 1.0f);
}

void ControllMenu::watch_video(engine::Component& owner, std::function<void(engine::RewardedResult)> on_result) {
    engine::RewardedAds& ads = engine::rewarded_ads();
    if (!ads.is_ready(k_rewarded_placement)) {
        // This method is static, so the panel is reached through Instance; on_result is not called
        // in this case.
        if (ControllMenu* menu = Instance.get()) show(menu->pn_noINternet, true);
        return;
    }
    // The video can end long after the call. The callers' callbacks capture a bare this, so the
    // handle to the owner is checked before the callback runs.
    ads.show(k_rewarded_placement, [alive = engine::Handle<engine::Component>(&owner),
                                    on_result = std::move(on_result)](engine::RewardedResult result) {
        if (alive) on_result(result);
    });
}

void ControllMenu::ADS_dimond() {
    watch_video(*this, [this](engine::RewardedResult result) { HandleShowResult(result); });
}

void ControllMenu::HandleShowResult(engine::RewardedResult /*result*/) {
    // Every result pays: a video that was skipped or failed still gives the diamonds.
    if (database* db = database::Instance.get()) db->dataConfig.diamond += 10;
    changeTextDiamond();
}

void ControllMenu::clickReward() {
    if (!engine::is_network_reachable()) {
        show_message("Internet connection error!");
        return;
    }
    watch_video(*this, [this](engine::RewardedResult result) {
        // Only a finished video pays here. A failed one brings up a message, and any other result
        // passes without either.
        if (result == engine::RewardedResult::Finished) HandlediamondComplete();
        if (result == engine::RewardedResult::Failed) HandlediamondFail();
    });
}

void ControllMenu::HandlediamondComplete() {
    // Puts the game back to normal speed before the reward is counted.
    world().time.time_scale = 1.0f;
    if (database* db = database::Instance.get()) db->dataConfig.diamond += 10;
    changeTextDiamond();
}

void ControllMenu::HandlediamondFail() { show_message("Watch ads Failed!"); }

void ControllMenu::clickRank() { show_message("Coming Soon"); }

void ControllMenu::QuitGame() { engine::request_quit(); }

void ControllMenu::EnterUi(engine::SceneObject* tranf) {
    if (tranf) tranf->set_local_scale(glm::vec3(1.0f));
}

void ControllMenu::ExitUi(engine::SceneObject* tranf) {
    if (tranf) tranf->set_local_scale(glm::vec3(0.9f));
}

// Slot 0 holds the picture for the liked state, slot 1 the one for not liked.
std::shared_ptr<engine::Sprite> ControllMenu::Getlikesp(bool Active) const { return sprLike[Active ? 0 : 1]; }

void ControllMenu::BTN_SHop() { show(Pn_comingsoon, true); }
void ControllMenu::BTn_backShop() { show(Pn_comingsoon, false); }
void ControllMenu::BTn_backInternet() { show(pn_noINternet, false); }

std::shared_ptr<engine::Sprite> ControllMenu::disc_picture(int index) {
    database* db = database::Instance.get();
    const baseSong* song = db ? db->find_song(index) : nullptr;
    if (!song) return nullptr;
    // The lookup above has already turned away unknown indices, so only a real song can grow the
    // list. With 3 slots, index 7 makes it 8, and the slots between stay null until they are asked
    // for.
    if (m_discs.size() <= static_cast<std::size_t>(index)) m_discs.resize(static_cast<std::size_t>(index) + 1);
    auto& disc = m_discs[static_cast<std::size_t>(index)];
    // The leading :: picks the free function that loads or draws a disc; without it the name would
    // mean this method.
    if (!disc) disc = ::disc_picture(*song);
    return disc;
}

// There is one panel for all messages, so a new message replaces the text of the one before.
void ControllMenu::show_message(const std::string& message) {
    set_text(txtoutof, message);
    show(panelOutOF, true);
}
