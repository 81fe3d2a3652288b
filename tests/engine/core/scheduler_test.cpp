// Routines and delayed calls: game-time waits, frames, stopping by name, stopping on hide and destroy, names
// checked when a call is queued.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/headless/headless_backend.h"

namespace {

// Tests coroutine routines and named delayed calls owned by a component, in a headless world that
// advances 0.02 s per frame. Ticker supplies routines that leave their traces in ticks, frames and
// finished, and the fixture puts one on an object named "t". A test starts a routine or queues a
// call, steps a counted number of frames and reads those traces. Since time moves only through
// hb.step(), due moments can be worked out as frame counts.
class Ticker : public engine::ComponentOf<Ticker> {
public:
    std::vector<double> ticks;
    int frames = 0;
    bool finished = false;

    engine::Routine every(float seconds, int count) {
        for (int i = 0; i < count; ++i) {
            co_await engine::wait_seconds(seconds);
            ticks.push_back(world().time.time);
        }
        finished = true;
    }
    engine::Routine count_frames() {
        // Never ends by itself; it suspends in each round and runs until it is stopped or its
        // owner is hidden or destroyed.
        while (true) {
            co_await engine::wait_frame();
            ++frames;
        }
    }
    engine::Routine stops_itself() {
        co_await engine::wait_frame();
        // Does not cut the coroutine off here: -1 is still recorded, but the wait after it is
        // never resumed, so -2 is not.
        stop_all_routines();
        ticks.push_back(-1);  // a routine that stops itself still runs to its next wait
        co_await engine::wait_frame();
        ticks.push_back(-2);
    }
};

struct Routines : ::testing::Test {
    engine::HeadlessBackend hb{{.step_seconds = 0.02}};
    engine::World& world = hb.world();
    Ticker* ticker = nullptr;
    void SetUp() override {
        auto& scene = world.create_scene("S");
        ticker = scene.create_object("t")->add_component<Ticker>();
    }
};

TEST_F(Routines, WaitSecondsFollowsGameTimeAndItsScale) {
    struct Case {
        const char* name;
        float scale;
        // The 0.1 s wait divided by the scaled frame, rounded up: 0.1 / 0.02 is 5, 0.1 / 0.01 is
        // 10, and 0.1 / 0.04 is 2.5, hence 3.
        int frames_for_first_tick;
    } cases[] = {{"normal", 1.0f, 5}, {"half speed", 0.5f, 10}, {"double", 2.0f, 3}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        ticker->ticks.clear();
        world.time.time_scale = c.scale;
        ticker->start_routine(ticker->every(0.1f, 1));
        int frames = 0;
        // The limit of 100 frames turns a routine that never resumes into a failed count instead
        // of an endless loop.
        while (ticker->ticks.empty() && frames < 100) {
            hb.step();
            ++frames;
        }
        EXPECT_EQ(frames, c.frames_for_first_tick);
    }
}

TEST_F(Routines, WaitFrameResumesOncePerFrame) {
    ticker->start_routine(ticker->count_frames(), "frames");
    hb.step(10);
    EXPECT_EQ(ticker->frames, 10);
    ticker->stop_routine("frames");
    hb.step(5);
    EXPECT_EQ(ticker->frames, 10);
}

TEST_F(Routines, StopByNameLeavesOthersRunning) {
    ticker->start_routine(ticker->count_frames(), "a");
    ticker->start_routine(ticker->every(0.02f, 100), "b");
    hb.step(3);
    ticker->stop_routine("a");
    hb.step(3);
    EXPECT_EQ(ticker->frames, 3);
    // Routine "b" waits one frame's length each time, so it ticks in all six frames, while "a"
    // stays at the three it had when stopped.
    EXPECT_EQ(ticker->ticks.size(), 6u);
}

TEST_F(Routines, HidingOrDestroyingTheOwnerStopsItsRoutines) {
    ticker->start_routine(ticker->count_frames());
    hb.step(2);
    ticker->object()->set_active(false);
    ticker->object()->set_active(true);  // shown again: the routine does not come back
    hb.step(3);
    EXPECT_EQ(ticker->frames, 2);

    // Hiding ended the earlier routine but does not bar new ones once the owner is shown.
    ticker->start_routine(ticker->count_frames());
    hb.step(1);
    world.destroy(ticker->object());
    hb.step(3);  // nothing dangles: the routine frame is dropped with its owner
    SUCCEED();
}

TEST_F(Routines, RoutineThatStopsItselfEndsAtItsNextWait) {
    ticker->start_routine(ticker->stops_itself());
    hb.step(4);
    EXPECT_EQ(ticker->ticks, (std::vector<double>{-1}));
}

TEST_F(Routines, RoutineRunsAtOnceUpToItsFirstWait) {
    // Even a wait of zero seconds suspends: nothing is recorded during start_routine, and the
    // routine resumes in the next frame.
    ticker->start_routine(ticker->every(0.0f, 1));
    EXPECT_TRUE(ticker->ticks.empty());
    hb.step();
    EXPECT_EQ(ticker->ticks.size(), 1u);
    EXPECT_TRUE(ticker->finished);
}

TEST_F(Routines, StartingOnAHiddenComponentIsRefused) {
    ticker->object()->set_active(false);
    ticker->start_routine(ticker->count_frames());
    // Showing the component does not start the refused routine late; nothing was kept for it.
    ticker->object()->set_active(true);
    hb.step(3);
    EXPECT_EQ(ticker->frames, 0);
}

TEST_F(Routines, DelayedCallsRunOnceWhenDueAndCanBeCancelled) {
    int played = 0, stopped = 0;
    ticker->register_call("PlaySound", [&] { ++played; });
    ticker->register_call("StopSong", [&] { ++stopped; });
    ticker->invoke("PlaySound", 0.1f);
    ticker->invoke("StopSong", 0.1f);
    ticker->cancel_invoke("StopSong");
    EXPECT_TRUE(ticker->is_invoking("PlaySound"));
    // Four frames make 0.08 s, short of the 0.1 s delay; the fifth reaches it.
    hb.step(4);
    EXPECT_EQ(played, 0);
    hb.step(1);
    EXPECT_EQ(played, 1);
    hb.step(10);
    EXPECT_EQ(played, 1);
    EXPECT_EQ(stopped, 0);
    EXPECT_FALSE(ticker->is_invoking("PlaySound"));
}

TEST_F(Routines, DelayedCallOfADestroyedComponentIsDropped) {
    int played = 0;
    ticker->register_call("Win_Game", [&] { ++played; });
    ticker->invoke("Win_Game", 0.05f);
    world.destroy(ticker->object());
    // Ten frames are 0.2 s, well past the 0.05 s at which the call was due.
    hb.step(10);
    EXPECT_EQ(played, 0);
}

// A misspelt name is an error where it is invoked, naming the component and the name, and nothing is queued;
// so nothing more is said when the call would have fallen due.
TEST_F(Routines, InvokingANameThatIsNotRegisteredIsAnErrorAtTheInvoke) {
    struct Case {
        const char* name;
        const char* invoked;
        bool known;
    } cases[] = {
        {"the registered name", "Win_Game", true},
        {"another case", "Win_game", false},
        {"without the underscore", "WinGame", false},
        {"a trailing space", "Win_Game ", false},
        {"empty", "", false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        int won = 0;
        ticker->register_call("Win_Game", [&] { ++won; });
        std::vector<std::string> errors;
        const int subscription = engine::log::subscribe([&](engine::LogLevel level, const std::string& line) {
            if (level == engine::LogLevel::Error) errors.push_back(line);
        });

        ticker->invoke(c.invoked, 0.05f);
        // Copied before any frame runs, so that errors raised at the invoke can be told from those
        // raised when the call would have been due.
        const std::vector<std::string> at_invoke = errors;
        const bool queued = ticker->is_invoking(c.invoked);
        hb.step(5);
        // The subscriber holds a reference to errors, which ends with this loop round, so it must
        // be removed first.
        engine::log::unsubscribe(subscription);

        EXPECT_EQ(queued, c.known);
        EXPECT_EQ(won, c.known ? 1 : 0);
        if (c.known) {
            // The message after << is evaluated only when the check fails, and then errors has a
            // first element.
            EXPECT_TRUE(errors.empty()) << errors.front();
            continue;
        }
        ASSERT_EQ(at_invoke.size(), 1u);
        // For "WinGame" the line must contain "Ticker.WinGame couldn't be called"; the next check
        // looks for the name of the owning object.
        EXPECT_NE(at_invoke[0].find(std::string("Ticker.") + c.invoked + " couldn't be called"), std::string::npos)
            << at_invoke[0];
        EXPECT_NE(at_invoke[0].find("'t'"), std::string::npos) << at_invoke[0];
        EXPECT_EQ(errors, at_invoke) << "nothing more when it would have fallen due";
    }
}

}  // namespace
