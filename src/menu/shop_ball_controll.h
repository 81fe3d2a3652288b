// The ball shop: one item per ball of the record with its picture, name and price, buying with diamonds,
// unlocking by a video, and choosing the ball in use.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/platform/rewarded_ads.h"

namespace engine {
class SceneObject;
class Image;
class Text;
}  // namespace engine

struct DataNV;

// One ball of the shop, made from the item template. The widget fields point into the item's own tree.
class BallItem : public engine::ComponentOf<BallItem> {
public:
    engine::SceneObject* Select = nullptr;
    engine::SceneObject* Selected = nullptr;
    engine::SceneObject* Buy = nullptr;
    engine::SceneObject* UnlockBVD = nullptr;
    engine::Text* NameCharcter = nullptr;
    engine::Text* Gemtxt = nullptr;
    engine::Image* ProfileIm = nullptr;
    int id = 0;
    int Price = 0;

    void LoadState(const DataNV& character);
    void SelectBall();
    void Unselect();
    void ByGem();
    void VideoADS();
    void OnComplete();
    void OnFails();

    void remap(const engine::RefMap& map) override;
};

// On the shop panel. Items are built when the shop is first shown, from the record of that moment.
class ShopBallControll : public engine::ComponentOf<ShopBallControll> {
public:
    std::vector<BallItem*> BallStore;  // children of Store, in record order: item i shows ball i
    BallItem* ballitem = nullptr;
    engine::SceneObject* Store = nullptr;
    engine::Image* CharacterCurrent = nullptr;
    static inline engine::Handle<ShopBallControll> Instance;

    void on_create() override;
    void on_destroy() override;

    void LoadStateStore();
    void SetCharacterCurrent(int index);
    // The item at Index of BallStore; null when there is none.
    BallItem* GetBallitem(int Index) const;
};
