// A test panel for the notifications: send one, cancel, and show the launch's callBack.
#pragma once

#include "engine/core/component.h"

namespace engine {
class Text;
}

class TestPush : public engine::ComponentOf<TestPush> {
public:
    engine::Text* textCallBack = nullptr;

    void OnPushClick();
    void OnPushSpecialClick();
    void OnCalcelDisplay();
    void OnCancelPlanNoti();
    void OnGetCallBack();
    void remap(const engine::RefMap& map) override;
};
