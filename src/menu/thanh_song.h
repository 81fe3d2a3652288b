// One song row of the menu lists: disc, title, artist or unlock text, price, best score, stars, heart, the
// preview button on the disc and the play / unlock-by-video / unlock-with-diamonds buttons.
#pragma once

#include <array>
#include <memory>

#include "engine/core/component.h"
#include "engine/platform/rewarded_ads.h"

namespace engine {
class SceneObject;
class Animator;
class Image;
class Sprite;
class Text;
}  // namespace engine

class rota;
struct baseSong;
struct DataSongBase;

// Made from the row template by the menu, which sets indexSong before the row's first frame. The widget
// fields point into the row's own tree (copies re-point them at the copy's widgets).
class thanhSong : public engine::ComponentOf<thanhSong> {
public:
    engine::Image* avaSong = nullptr;
    engine::Image* imgLike = nullptr;
    engine::Image* imgbtnPlay = nullptr;
    engine::Image* imgKhung = nullptr;
    engine::Text* txtNameSong = nullptr;
    engine::Text* txtUnlock = nullptr;
    engine::Text* txtPriceDiamond = nullptr;
    engine::Text* txt_highscore = nullptr;
    std::array<engine::SceneObject*, 3> btnType{};  // [0] play, [1] unlock by video, [2] unlock with diamonds
    int indexSong = 0;
    std::array<std::shared_ptr<engine::Sprite>, 2> sprLike{};
    std::array<std::shared_ptr<engine::Sprite>, 2> sprStar{};
    std::array<std::shared_ptr<engine::Sprite>, 2> sprbtnPlay{};
    engine::SceneObject* star = nullptr;
    engine::SceneObject* Gift = nullptr;
    engine::SceneObject* highscore = nullptr;
    std::array<engine::Image*, 3> imgStar{};
    rota* CdRotate = nullptr;
    engine::Image* My_im = nullptr;
    engine::Animator* Gift_Anim = nullptr;
    engine::SceneObject* btnRemove = nullptr;  // shown on the player's own songs: asks to remove the song

    // First frame: fills the row in.
    void on_start() override;
    void remap(const engine::RefMap& map) override;

    void checkStar();
    void checkFavorite();
    void checkKhung();
    void RotateCD(bool state);
    void clickLike();
    void clickRemove();
    void clickPlay();
    void clickWatchAds();
    void HandleShowResult(engine::RewardedResult result);
    void HandleSongComplete();
    void HandleSongFail();
    void clickDiamond();
    void btnPlayMucsic();
    void offbtnPlay();
    void OpenGift() {}
    void OpenedGift() {}

private:
    // The record entry and the catalogue entry of indexSong; null (with an error line) when missing.
    DataSongBase* entry() const;
    const baseSong* song() const;
};
