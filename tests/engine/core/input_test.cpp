// The one entry point every backend feeds, and the one queue scripted input waits in: what the game reads
// after each kind of platform event, frame by frame.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/input.h"

namespace {

using engine::InputEvent;

// Each case feeds its events into one frame of a new Input, so no held button or touch carries
// over from the case before, and the state is read before another begin_frame() can drop what
// ended.
TEST(Input, EveryBackendEventReadsTheSameToTheGame) {
    struct Case {
        std::string name;
        std::vector<InputEvent> events;
        // A touch that ended in this frame still counts: down then up of pointer 0 gives 1 here
        // while mouse_left_held is already false.
        int touches;
        bool mouse_left_held;
        // The position of the case's last event, whichever finger or button sent it: a lone down
        // of finger 1 at b reads b, although it leaves the mouse button alone.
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
    // The ended touch stays readable until the next begin_frame(); if it were not Ended here, the
    // checks below would not be testing its removal.
    ASSERT_EQ(in.touch(0).phase, engine::TouchPhase::Ended);
    in.begin_frame();
    // Reuses id 0, so a move that revived the touch would show as a count of 1; only the pointer
    // may follow it to (50, 50).
    in.apply(InputEvent::move(0, {50, 50}));
    EXPECT_EQ(in.touch_count(), 0);
    EXPECT_FALSE(in.mouse_button(0));
    EXPECT_EQ(in.pointer_position(), glm::vec2(50, 50));
}

// What a frame shows of the queue: frames are drained one after another, each after begin_frame().
struct SeenFrame {
    // drain_frames() writes Canceled when the touch count is zero, so a touch that really was
    // canceled would look the same as none.
    engine::TouchPhase phase;  // of touch 0; Canceled stands for "no touch"
    bool mouse_down;
    bool escape_down;
    bool escape_held;
    double wheel;
};

// One Input lives through all the frames, so a key or touch held in one carries into the next. The
// queue is the caller's, which can then check what is left in it.
std::vector<SeenFrame> drain_frames(engine::InputQueue& queue, int frames, bool hold_fresh_releases) {
    engine::Input in;
    std::vector<SeenFrame> seen;
    for (int i = 0; i < frames; ++i) {
        in.begin_frame();
        queue.drain(in, hold_fresh_releases);
        // The count is checked first, so touch(0) is read only when there is a touch.
        seen.push_back({in.touch_count() ? in.touch(0).phase : engine::TouchPhase::Canceled,
                        in.mouse_button_down(0), in.key_down(engine::Key::Escape), in.key(engine::Key::Escape),
                        in.axis("Mouse ScrollWheel")});
    }
    return seen;
}

TEST(InputQueue, EachScriptReachesTheFramesItIsMeantFor) {
    using engine::TouchPhase;
    constexpr auto none = TouchPhase::Canceled;
    const glm::vec2 at{100, 200};
    struct Case {
        std::string name;
        std::function<void(engine::InputQueue&)> script;
        bool hold_fresh_releases;
        // One entry per frame; its size also sets how many frames are drained, so a script must be
        // used up within them to pass the empty() check at the end.
        std::vector<SeenFrame> expected;
    };
    const std::vector<Case> cases = {
        {"a key is pressed for one frame and released at the next",
         [](engine::InputQueue& q) { q.press_key(engine::Key::Escape); }, false,
         {{none, false, true, true, 0.0}, {none, false, false, false, 0.0}}},
        {"a page's own key down stays held until its key up",
         [](engine::InputQueue& q) { q.push(InputEvent::key_event(engine::Key::Escape, true)); }, false,
         {{none, false, true, true, 0.0}, {none, false, false, true, 0.0}}},
        {"an up one frame later: the press shows, then the release",
         [&](engine::InputQueue& q) {
             q.push(InputEvent::down(0, at));
             // The 1 delays the up by a frame: the first drain shows Began with the button going
             // down, the second shows Ended.
             q.push(InputEvent::up(0, at), 1);
         },
         false, {{TouchPhase::Began, true, false, false, 0.0}, {TouchPhase::Ended, false, false, false, 0.0}}},
        {"down and up in one frame, as scripted: both land in it",
         [&](engine::InputQueue& q) {
             q.push(InputEvent::down(0, at));
             // With no delay and no holding, one drain applies both: the phase is already Ended,
             // yet mouse_down still reports the press of that frame.
             q.push(InputEvent::up(0, at));
         },
         false, {{TouchPhase::Ended, true, false, false, 0.0}, {none, false, false, false, 0.0}}},
        {"down and up in one frame on the page: the up and what follows wait a frame",
         [&](engine::InputQueue& q) {
             q.push(InputEvent::down(0, at));
             // Its press arrives in the same drain, so with hold_fresh_releases the up stays
             // queued and frame 0 still shows Began.
             q.push(InputEvent::up(0, at));
             // Queued behind the held up, it must not overtake it: the wheel reads 0.0 in frame 0
             // and 0.2 in frame 1, the axis giving a tenth of the 2.0 scrolled.
             q.push(InputEvent::scroll(2.0f));
         },
         true, {{TouchPhase::Began, true, false, false, 0.0}, {TouchPhase::Ended, false, false, false, 0.2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::InputQueue queue;
        c.script(queue);
        const auto seen = drain_frames(queue, static_cast<int>(c.expected.size()), c.hold_fresh_releases);
        for (std::size_t i = 0; i < seen.size(); ++i) {
            SCOPED_TRACE("frame " + std::to_string(i));
            EXPECT_EQ(seen[i].phase, c.expected[i].phase);
            EXPECT_EQ(seen[i].mouse_down, c.expected[i].mouse_down);
            EXPECT_EQ(seen[i].escape_down, c.expected[i].escape_down);
            EXPECT_EQ(seen[i].escape_held, c.expected[i].escape_held);
            // Compared at float precision, since a wheel value scaled from a float need not equal
            // the double 0.2 exactly.
            EXPECT_FLOAT_EQ(seen[i].wheel, c.expected[i].wheel);
        }
        EXPECT_TRUE(queue.empty());
    }
}

TEST(InputQueue, ADrainReportsItsLatestPressAndItsAge) {
    engine::InputQueue queue;
    engine::Input in;
    queue.push(InputEvent::down(0, {1, 1}), 0, 0.004);
    queue.push(InputEvent::down(1, {2, 2}), 0, 0.002);
    // A move queued after the presses, with no age given, must not replace the age of the last
    // press: 0.002 from finger 1, not 0.004 from finger 0.
    queue.push(InputEvent::move(1, {3, 3}));
    in.begin_frame();
    const auto drained = queue.drain(in);
    EXPECT_TRUE(drained.pressed);
    EXPECT_DOUBLE_EQ(drained.press_age, 0.002);
    in.begin_frame();
    // The result describes one drain only, so a press reported in the last frame must not be
    // reported again.
    EXPECT_FALSE(queue.drain(in).pressed) << "nothing was left for the next frame";
}

}  // namespace
