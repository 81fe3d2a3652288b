// Mouse, touch, keys and window events through SDL's queue: what the game sees of them.
#include <SDL2/SDL.h>

#include <csignal>

#include "engine/headless/headless_backend.h"
#include "window_fixture.h"

namespace {

using desktop_test::InputProbe;
using engine::TouchPhase;

// Events are addressed to the window whose GL context is current, so the backend must be open
// before any push helper is called.
Uint32 window_id() { return SDL_GetWindowID(SDL_GL_GetCurrentWindow()); }

// This only queues the event; the game sees it in the next backend->frame(). Coordinates are
// window pixels, with y counted from the top.
void push_mouse_button(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.windowID = window_id();
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

// The relative motion fields stay zero, so the delta of 30 expected in the mouse test has to come
// from successive positions.
void push_mouse_motion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = window_id();
    e.motion.x = x;
    e.motion.y = y;
    SDL_PushEvent(&e);
}

void push_finger(Uint32 type, SDL_FingerID finger, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x;
    e.tfinger.y = y;
    SDL_PushEvent(&e);
}

void push_window_event(SDL_WindowEventID id) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = window_id();
    e.window.event = static_cast<Uint8>(id);
    SDL_PushEvent(&e);
}

// Only the keycode is filled in; the scancode stays zero, so the key has to be recognised by its
// symbol.
void push_key(Uint32 type, SDL_Keycode key) {
    SDL_Event e{};
    e.type = type;
    e.key.windowID = window_id();
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    SDL_PushEvent(&e);
}

class WindowInput : public desktop_test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // A skip in the base SetUp returns from that function only; without this check the code
        // below would go on with a backend that did not open.
        if (IsSkipped()) return;
        probe = world().create_object("probe")->add_component<InputProbe>();
        // One frame runs and its record is dropped, so a test's first recorded frame is the one
        // that carries its own events.
        backend->frame();
        probe->frames.clear();
    }
    // Needs a frame recorded since the clear, as back() on an empty vector is undefined. A frame
    // that steps nothing adds no record, and this then still gives the older one.
    const InputProbe::Frame& last() { return probe->frames.back(); }
    InputProbe* probe = nullptr;
};

TEST_F(WindowInput, MouseIsTheFirstTouchThroughItsWholeLife) {
    // The window is 540 x 960 like the screen: window y counts down from the top, screen y up from the bottom.
    push_mouse_button(SDL_MOUSEBUTTONDOWN, 100, 160);
    backend->frame();
    ASSERT_EQ(last().touches.size(), 1u);
    EXPECT_EQ(last().touches[0].finger_id, 0);
    EXPECT_EQ(last().touches[0].phase, TouchPhase::Began);
    EXPECT_EQ(last().touches[0].position, glm::vec2(100.0f, 800.0f));
    EXPECT_TRUE(last().mouse_down);

    push_mouse_motion(130, 160);
    backend->frame();
    ASSERT_EQ(last().touches.size(), 1u);
    EXPECT_EQ(last().touches[0].phase, TouchPhase::Moved);
    EXPECT_EQ(last().touches[0].delta, glm::vec2(30.0f, 0.0f));

    // No event is queued for this frame: a held press must go from Moved to Stationary by itself.
    backend->frame();
    ASSERT_EQ(last().touches.size(), 1u);
    EXPECT_EQ(last().touches[0].phase, TouchPhase::Stationary);
    EXPECT_TRUE(last().mouse_held);

    push_mouse_button(SDL_MOUSEBUTTONUP, 130, 160);
    backend->frame();
    ASSERT_EQ(last().touches.size(), 1u);
    EXPECT_EQ(last().touches[0].phase, TouchPhase::Ended);

    // Ended lasts a single frame, after which the touch is gone.
    backend->frame();
    EXPECT_TRUE(last().touches.empty());
}

TEST_F(WindowInput, MotionWithoutAPressIsNoTouch) {
    push_mouse_motion(200, 300);
    backend->frame();
    EXPECT_TRUE(last().touches.empty());
    // The pointer still follows the mouse without a press: 960 - 300 = 660 from the bottom.
    EXPECT_EQ(world().input.pointer_position(), glm::vec2(200.0f, 660.0f));
}

// Press and release arrive before the same frame, yet the game must see Began and Ended in
// separate frames, or a quick click would be lost to code that waits for either phase.
TEST_F(WindowInput, AClickInsideOneFrameStillShowsThePress) {
    push_mouse_button(SDL_MOUSEBUTTONDOWN, 270, 480);
    push_mouse_button(SDL_MOUSEBUTTONUP, 270, 480);
    backend->frame();
    ASSERT_EQ(last().touches.size(), 1u);
    EXPECT_EQ(last().touches[0].phase, TouchPhase::Began);
    backend->frame();
    ASSERT_EQ(last().touches.size(), 1u);
    EXPECT_EQ(last().touches[0].phase, TouchPhase::Ended);
}

TEST_F(WindowInput, FingersBecomeTouchesWithTheirOwnIds) {
    push_finger(SDL_FINGERDOWN, 77, 0.25f, 0.5f);
    push_finger(SDL_FINGERDOWN, 78, 0.75f, 0.25f);
    backend->frame();
    ASSERT_EQ(last().touches.size(), 2u);
    // Id 0 is the mouse's, so a finger must not take it, and SDL's own ids 77 and 78 are not
    // expected to come through as they are.
    EXPECT_NE(last().touches[0].finger_id, 0);
    EXPECT_NE(last().touches[0].finger_id, last().touches[1].finger_id);
    EXPECT_EQ(last().touches[0].position, glm::vec2(135.0f, 480.0f));
    EXPECT_EQ(last().touches[1].position, glm::vec2(405.0f, 720.0f));

    push_finger(SDL_FINGERMOTION, 78, 0.5f, 0.25f);
    push_finger(SDL_FINGERUP, 77, 0.25f, 0.5f);
    backend->frame();
    ASSERT_EQ(last().touches.size(), 2u);
    // Touches keep the order in which they began: finger 77 is still first although its release
    // was queued after the other's motion.
    EXPECT_EQ(last().touches[0].phase, TouchPhase::Ended);
    EXPECT_EQ(last().touches[1].phase, TouchPhase::Moved);
    EXPECT_EQ(last().touches[1].position, glm::vec2(270.0f, 720.0f));
}

TEST_F(WindowInput, EscapeIsTheBackKeyForOneFrame) {
    push_key(SDL_KEYDOWN, SDLK_ESCAPE);
    backend->frame();
    EXPECT_TRUE(last().escape);
    push_key(SDL_KEYUP, SDLK_ESCAPE);
    backend->frame();
    EXPECT_FALSE(last().escape);
}

TEST_F(WindowInput, FocusLossAndMinimisePauseOnceAndFocusResumes) {
    push_window_event(SDL_WINDOWEVENT_FOCUS_LOST);
    push_window_event(SDL_WINDOWEVENT_MINIMIZED);
    backend->frame();
    push_window_event(SDL_WINDOWEVENT_RESTORED);
    push_window_event(SDL_WINDOWEVENT_FOCUS_GAINED);
    backend->frame();
    // Comparing the whole list catches repeats: two causes to pause give one true, and two causes
    // to resume give one false.
    EXPECT_EQ(probe->pauses, (std::vector<bool>{true, false}));
}

TEST_F(WindowInput, ClosingTheWindowQuitsOnceAndStopsTheFrames) {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    EXPECT_FALSE(backend->frame());
    // The second call checks that a closed backend stays closed and does not send the quit event
    // again.
    EXPECT_FALSE(backend->frame());
    EXPECT_EQ(probe->quits, 1);
}

TEST_F(WindowInput, TerminationSignalsQuitThroughTheFrameLoop) {
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        // The fixture's services hold the world of the backend they were made with, which goes here.
        simulated.reset();
        // Each signal needs a fresh backend, since one that has quit returns no more frames. The
        // new one is constructed before the assignment destroys the old, and opened only after
        // that. The fixture's probe went with the old world, hence the local p.
        backend = std::make_unique<engine::DesktopBackend>();
        ASSERT_TRUE(backend->open(desktop_test::test_config()));
        world().create_scene("test");
        auto* p = world().create_object("probe")->add_component<InputProbe>();
        ASSERT_TRUE(backend->frame());
        // raise returns only after the handler has run, so the next frame is the first that can
        // act on the signal.
        std::raise(sig);
        EXPECT_FALSE(backend->frame());
        EXPECT_EQ(p->quits, 1);
    }
}

TEST_F(WindowInput, InjectedTapIsDeliveredOverTwoFrames) {
    // An injected tap is already in screen coordinates, so unlike a mouse event its y comes out
    // unflipped.
    backend->tap({50.0f, 60.0f});
    backend->frame();
    ASSERT_EQ(last().touches.size(), 1u);
    EXPECT_EQ(last().touches[0].phase, TouchPhase::Began);
    EXPECT_EQ(last().touches[0].position, glm::vec2(50.0f, 60.0f));
    backend->frame();
    ASSERT_EQ(last().touches.size(), 1u);
    EXPECT_EQ(last().touches[0].phase, TouchPhase::Ended);
}

// The same script, through the backend surface alone: touches, a key, the wheel, and a press queued while the
// app is paused (it waits for the first frame after the pause).
std::vector<InputProbe::Frame> play_script(engine::Backend& backend) {
    // The probe is the script's own, and its first frame is dropped, so both backends are recorded
    // from the same starting point.
    auto* probe = backend.world().create_object("probe")->add_component<InputProbe>();
    backend.frame();
    probe->frames.clear();
    const glm::vec2 a{50.0f, 60.0f}, b{80.0f, 120.0f};
    backend.finger_down(a);
    backend.key_press(engine::Key::Escape);
    backend.frame();
    backend.finger_move(b);
    backend.frame();
    backend.finger_up(b);
    backend.frame();
    backend.mouse_wheel(a, 1.0f);
    backend.frame();
    // The two frames run during the pause leave no record. The script therefore yields six: press,
    // move, release, wheel, then two after the pause, the queued press being at index 4.
    backend.set_app_paused(true);
    backend.finger_down(b, 1);
    backend.frame();
    backend.frame();
    backend.set_app_paused(false);
    backend.frame();
    backend.frame();
    return probe->frames;
}

TEST_F(WindowInput, AScriptReadsTheSameInTheWindowAsHeadless) {
    engine::HeadlessBackend headless;
    headless.world().create_scene("test");
    const auto expected = play_script(headless);
    // The headless world was the last one in use, so the window's world is made current again
    // before its script runs.
    backend->world().make_current();
    const auto seen = play_script(*backend);
    // The loop below indexes both lists by the length of one, so unequal sizes must end the test
    // here.
    ASSERT_EQ(seen.size(), expected.size()) << "a paused frame steps nothing, in either backend";
    for (std::size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        EXPECT_EQ(seen[i].escape, expected[i].escape);
        EXPECT_EQ(seen[i].mouse_down, expected[i].mouse_down);
        EXPECT_EQ(seen[i].mouse_held, expected[i].mouse_held);
        ASSERT_EQ(seen[i].touches.size(), expected[i].touches.size());
        for (std::size_t t = 0; t < seen[i].touches.size(); ++t) {
            EXPECT_EQ(seen[i].touches[t].finger_id, expected[i].touches[t].finger_id);
            EXPECT_EQ(seen[i].touches[t].phase, expected[i].touches[t].phase);
            EXPECT_EQ(seen[i].touches[t].position, expected[i].touches[t].position);
        }
    }
    // Agreement alone would also hold if both backends were wrong in the same way, so the headless
    // record is checked against fixed values too. The size check guards the indexing up to 4.
    ASSERT_GE(expected.size(), 6u);
    EXPECT_TRUE(expected[0].escape) << "the key is down for the frame after its press";
    EXPECT_FALSE(expected[1].escape);
    ASSERT_EQ(expected[4].touches.size(), 1u) << "the press queued in the pause";
    EXPECT_EQ(expected[4].touches[0].phase, TouchPhase::Began);
}

}  // namespace
