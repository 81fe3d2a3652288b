// The one entry point both backends feed: what the game reads after each kind of platform event.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/input.h"

namespace {

using engine::InputEvent;

TEST(Input, EveryBackendEventReadsTheSameToTheGame) {
    struct Case {
        std::string name;
        std::vector<InputEvent> events;
        int touches;
        bool mouse_left_held;
        glm::vec2 pointer;
    };
    const glm::vec2 a{100, 200}, b{140, 260};
    const std::vector<Case> cases = {
        {"a left click is touch 0 and the mouse", {InputEvent::down(0, a)}, 1, true, a},
        {"a drag of the left button moves touch 0", {InputEvent::down(0, a), InputEvent::move(0, b)}, 1, true, b},
        {"the right button is the mouse only", {InputEvent::down(0, a, 2)}, 0, false, a},
        {"a hovering mouse makes no touch", {InputEvent::move(0, b)}, 0, false, b},
        {"a second finger is a touch only", {InputEvent::down(1, b)}, 1, false, b},
        {"a release ends the touch this frame", {InputEvent::down(0, a), InputEvent::up(0, b)}, 1, false, b},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Input in;
        in.begin_frame();
        for (const InputEvent& e : c.events) in.apply(e);
        EXPECT_EQ(in.touch_count(), c.touches);
        EXPECT_EQ(in.mouse_button(0), c.mouse_left_held);
        EXPECT_EQ(in.pointer_position(), c.pointer);
    }
}

TEST(Input, ATouchThatEndedIsGoneNextFrameAndAMoveAfterItIsIgnored) {
    engine::Input in;
    in.begin_frame();
    in.apply(InputEvent::down(0, {10, 10}));
    in.apply(InputEvent::up(0, {12, 10}));
    ASSERT_EQ(in.touch(0).phase, engine::TouchPhase::Ended);
    in.begin_frame();
    in.apply(InputEvent::move(0, {50, 50}));
    EXPECT_EQ(in.touch_count(), 0);
    EXPECT_FALSE(in.mouse_button(0));
    EXPECT_EQ(in.pointer_position(), glm::vec2(50, 50));
}

}  // namespace
