// The ball shop and its items: showing a ball's state, buying, unlocking by video, choosing the ball in use.
#include "menu/shop_ball_controll.h"

#include <string>

#include "data/database.h"
#include "engine/core/ref_map.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/io/log.h"
#include "engine/platform/device.h"
#include "engine/render/sprite.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "menu/controll_menu.h"

namespace {

// Builds the shop's items from the player's ball record and carries out what the player does with
// them. LoadStateStore copies the template item for records the catalogue still knows, and
// LoadState fills in a copy's picture, price and marks. Choosing, buying or finishing a video then
// changes both the item's widgets and the shared dataConfig, so screen and record stay in step
// without a rebuild. The database and the menu are looked up at each use and may be null.
void show(engine::SceneObject* o, bool shown) {
    if (o) o->set_active(shown);
}

// An unknown ball gives a log line and a null sprite, which the callers assign as it is, replacing
// the picture shown before.
std::shared_ptr<engine::Sprite> ball_picture(int index) {
    database* db = database::Instance.get();
    const baseCharacter* ball = db ? db->find_ball(index) : nullptr;
    if (!ball) {
        engine::log::error("ShopBallControll: ball " + std::to_string(index) + " is not in the catalogue");
        return nullptr;
    }
    return engine::Sprite::load(ball->Spcharacter);
}

void message(const std::string& text) {
    if (ControllMenu* menu = ControllMenu::Instance.get()) menu->show_message(text);
}

}  // namespace

// Turns the widget pointers copied from the template into pointers to the copy's own widgets. A
// new widget field must be added here too, or a copied item would go on changing the template's
// widget.
void BallItem::remap(const engine::RefMap& map) {
    map.remap(Select);
    map.remap(Selected);
    map.remap(Buy);
    map.remap(UnlockBVD);
    map.remap(NameCharcter);
    map.remap(Gemtxt);
    map.remap(ProfileIm);
}

// Turns marks on and hides none, so it expects a fresh copy with all four marks hidden. An
// unlocked ball gets Selected or Select and returns before the lock types are looked at; without a
// database it gets Select.
void BallItem::LoadState(const DataNV& character) {
    id = character.charIndex;
    if (NameCharcter) NameCharcter->set_text(character.nameCharacter);
    Price = character.price;
    if (ProfileIm) ProfileIm->sprite = ball_picture(id);
    if (Gemtxt) Gemtxt->set_text(std::to_string(Price));
    database* db = database::Instance.get();
    if (character.Unlock) {
        if (db && id == db->dataConfig.CharacterCurrent) {
            show(Selected, true);
        } else {
            show(Select, true);
        }
        return;
    }
    // Type 2 is bought with diamonds, type 1 is unlocked by a video; a locked ball of another type
    // shows no button.
    if (character.lockType == 2) show(Buy, true);
    if (character.lockType == 1) show(UnlockBVD, true);
}

void BallItem::SelectBall() {
    database* db = database::Instance.get();
    if (!db) return;
    show(Selected, true);
    show(Select, false);
    ShopBallControll* shop = ShopBallControll::Instance.get();
    // The item in use until now loses its mark (this item, when it is chosen again, keeps it).
    if (BallItem* previous = shop ? shop->GetBallitem(db->dataConfig.CharacterCurrent) : nullptr;
        previous && previous != this)
        previous->Unselect();
    // Written after the lookup above, which needs the old value to find the item that loses its
    // mark.
    db->dataConfig.CharacterCurrent = id;
    if (shop) shop->SetCharacterCurrent(id);
}

void BallItem::Unselect() {
    show(Select, true);
    show(Selected, false);
}

void BallItem::ByGem() {
    database* db = database::Instance.get();
    if (!db) return;
    // Having exactly the price is enough: 50 diamonds buy a ball of price 50 and leave 0.
    if (db->dataConfig.diamond < Price) {
        message("Out of gems");
        return;
    }
    db->dataConfig.diamond -= Price;
    if (ControllMenu* menu = ControllMenu::Instance.get()) menu->changeTextDiamond();
    // The ball is now owned but not in use: the player still has to press Select.
    show(Select, true);
    show(Buy, false);
    if (DataNV* entry = db->find_ball_record(id)) entry->Unlock = true;
}

void BallItem::VideoADS() {
    if (!engine::is_network_reachable()) {
        message("Internet connection error!");
        return;
    }
    engine::RewardedAds& ads = engine::rewarded_ads();
    if (!ads.is_ready(ControllMenu::k_rewarded_placement)) {
        if (ControllMenu* menu = ControllMenu::Instance.get(); menu && menu->pn_noINternet)
            menu->pn_noINternet->set_active(true);
        return;
    }
    // The result arrives through a callback, and the item may be gone by then. The handle gives
    // null in that case, where a captured this would dangle.
    engine::Handle<BallItem> self(this);
    ads.show(ControllMenu::k_rewarded_placement, [self](engine::RewardedResult result) {
        BallItem* item = self.get();
        if (!item) return;
        // Any other result changes nothing, and the video button stays for another try.
        if (result == engine::RewardedResult::Finished) item->OnComplete();
        if (result == engine::RewardedResult::Failed) item->OnFails();
    });
}

void BallItem::OnComplete() {
    show(Select, true);
    show(UnlockBVD, false);
    database* db = database::Instance.get();
    if (DataNV* entry = db ? db->find_ball_record(id) : nullptr) entry->Unlock = true;
}

void BallItem::OnFails() { message("Watch ads Failed!"); }

void ShopBallControll::on_create() {
    Instance = this;
    LoadStateStore();
    if (database* db = database::Instance.get()) SetCharacterCurrent(db->dataConfig.CharacterCurrent);
}

void ShopBallControll::on_destroy() {
    // Cleared only while it still points here, so a newer shop that has taken the place keeps it.
    if (Instance.get() == this) Instance = nullptr;
}

// Appends to BallStore and Store without emptying them, so it is meant to run once, from
// on_create; a second run would add the items again.
void ShopBallControll::LoadStateStore() {
    database* db = database::Instance.get();
    if (!db || !ballitem || !Store) return;
    for (const DataNV& entry : db->dataConfig.dataNV) {
        // A record may hold balls a shrunken catalogue no longer has; they cannot be shown or chosen.
        if (!db->find_ball(entry.charIndex)) continue;
        engine::SceneObject* copy = world().instantiate(*ballitem->object(), Store);
        copy->set_name("BallItem " + std::to_string(entry.charIndex));
        auto* item = copy->get_component<BallItem>();
        copy->set_active(true);
        item->LoadState(entry);
        BallStore.push_back(item);
    }
}

// Changes the large picture only; the choice itself is recorded by SelectBall.
void ShopBallControll::SetCharacterCurrent(int index) {
    if (CharacterCurrent) CharacterCurrent->sprite = ball_picture(index);
}

BallItem* ShopBallControll::GetBallitem(int Index) const {
    if (Index < 0 || static_cast<std::size_t>(Index) >= BallStore.size()) return nullptr;
    return BallStore[static_cast<std::size_t>(Index)];
}
