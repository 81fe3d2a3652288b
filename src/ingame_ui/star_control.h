// The self-contained rating popup: a high rating opens the store page and closes it, a low one asks for feedback.
#pragma once

#include <vector>

#include "engine/core/component.h"

namespace engine {
class SceneObject;
}

class starControl : public engine::ComponentOf<starControl> {
public:
    std::vector<engine::SceneObject*> starObj;
    engine::SceneObject* FeedBack = nullptr;
    engine::SceneObject* khung = nullptr;
    engine::SceneObject* Par = nullptr;

    void on_start() override;
    void remap(const engine::RefMap& map) override;

    // index 0 is the first star.
    void clickStar(int index);
    void ClosePopUp();
};
