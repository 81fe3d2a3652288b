// The self-contained rating popup: a high rating opens the store page and closes it, a low one asks for feedback.
#include "ingame_ui/star_control.h"

#include "engine/core/ref_map.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "ingame_ui/rate_game.h"

void starControl::on_start() {
    for (engine::SceneObject* star : starObj)
        if (star) star->set_active(false);
}

void starControl::remap(const engine::RefMap& map) {
    map.remap_all(starObj);
    map.remap(FeedBack);
    map.remap(khung);
    map.remap(Par);
}

void starControl::clickStar(int index) {
    for (int i = 0; i < static_cast<int>(starObj.size()); ++i)
        if (starObj[static_cast<std::size_t>(i)]) starObj[static_cast<std::size_t>(i)]->set_active(i <= index);
    if (index >= 3) {
        ClosePopUp();
        rate_game();
        return;
    }
    if (FeedBack) FeedBack->set_active(true);
    if (khung) khung->set_active(false);
}

void starControl::ClosePopUp() {
    if (Par) world().destroy(Par);
}
