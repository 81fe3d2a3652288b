// The frame order pinned phase by phase, the lifecycle through its one path with throwing handlers, and the
// frame's lists (updating components, cameras, triggers) as objects move, hide, come back from a pool and go.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/headless/headless_backend.h"
#include "engine/io/log.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/tween/tween.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_rect.h"

namespace {

std::vector<std::string>& marks() {
    static std::vector<std::string> log;
    return log;
}

// What a frame changes without calling anyone: the game time, the song clock and the input the backend applied.
// The first mark that sees a change notes it first, so each must be in place before the frame-start hooks.
struct Unheard {
    const engine::World* world = nullptr;
    const engine::AudioVoice* song = nullptr;
    double time_before = 0.0;
    double clock_before = 0.0;
    bool time_seen = false, clock_seen = false, input_seen = false;
};
Unheard g_unheard;

void note_once(bool changed, bool& seen, const char* what) {
    if (!changed || seen) return;
    seen = true;
    marks().push_back(what);
}

void mark(const char* phase) {
    Unheard& u = g_unheard;
    if (u.world) note_once(u.world->time.time > u.time_before, u.time_seen, "time");
    if (u.song) note_once(u.song->position() > u.clock_before, u.clock_seen, "clock");
    if (u.world) note_once(u.world->input.mouse_button_up(0), u.input_seen, "input applied");
    marks().push_back(phase);
}

// Marks the phases of one frame (`frame`) that run a component's own calls.
class Stage : public engine::ComponentOf<Stage> {
public:
    long long frame = -1;
    engine::SceneObject* victim = nullptr;
    bool now() const { return world().time.frame_count == frame; }
    void on_start() override {
        if (now()) mark("start");
    }
    void on_update() override {
        if (!now()) return;
        mark("update");
        world().destroy(victim);
        world().load_scene("next");
    }
    void on_late_update() override {
        if (now()) mark("late");
    }
    void clicked() { mark("click"); }
};

class TriggerMark : public engine::ComponentOf<TriggerMark> {
public:
    void on_trigger_enter(engine::Collider&) override { mark("trigger"); }
};

class Victim : public engine::ComponentOf<Victim> {
public:
    void on_destroy() override { mark("destroy"); }
};

engine::Routine mark_next_frame() {
    co_await engine::wait_frame();
    mark("routine");
}

// Every phase of the frame leaves one mark in that frame; swapping any two phases that call the game changes the
// sequence, and a clock advanced (or input applied) after any of them shows up after that phase's mark.
TEST(FrameOrder, EveryPhaseRunsInItsPlace) {
    marks().clear();
    engine::HeadlessBackend hb;
    engine::World& world = hb.world();
    world.register_scene({1, "next", [](engine::Scene&) { mark("load"); }});
    auto& scene = world.create_scene("S");

    auto* canvas = scene.create_object("Canvas");
    canvas->add_component<engine::Canvas>();
    auto* button_object = canvas->create_child("button");
    button_object->add_component<engine::UiRect>()->place({0, 0}, {200, 400}, {140, 80});
    button_object->add_component<engine::Image>();
    auto* button = button_object->add_component<engine::Button>();

    auto* host = scene.create_object("host");
    auto* stage_holder = host->add_component<Stage>();  // the routine's and the delayed call's owner
    stage_holder->register_call("mark", [] { mark("call"); });
    auto* volume = scene.create_object("volume");
    volume->add_component<engine::BoxCollider>()->is_trigger = true;
    volume->add_component<TriggerMark>();
    auto* mover = scene.create_object("mover");
    mover->set_local_position({0.0f, 0.0f, 10.0f});
    mover->add_component<engine::BoxCollider>();
    auto* victim = scene.create_object("victim");
    victim->add_component<Victim>();
    auto song = hb.audio().create_voice();  // the song clock
    song->set_clip(engine::AudioClip::from_samples("song", 1000, 1, std::vector<float>(3000, 0.0f)));
    song->play();
    hb.step(2);

    hb.finger_down({270, 440});
    hb.step();  // the press; its release comes in the frame under test

    // Set up between frames for the next one.
    const long long frame = world.time.frame_count + 1;
    world.add_frame_start_hook([&world, frame] {
        if (world.time.frame_count == frame) mark("hook");
    });
    auto* stage = scene.create_object("stage")->add_component<Stage>();
    stage->frame = frame;
    stage->victim = victim;
    button->on_click.add(stage, &Stage::clicked);
    stage_holder->start_routine(mark_next_frame());
    stage_holder->invoke("mark", 0.0f);
    world.tweens().move_to(*mover, glm::vec3(0.0f), 0.01f).on_complete([] { mark("tween"); });
    g_unheard = {&world, song.get(), world.time.time, song->position()};
    marks().clear();
    hb.finger_up({270, 440});
    hb.step();
    g_unheard = {};

    EXPECT_EQ(marks(), (std::vector<std::string>{"time", "clock", "input applied", "hook", "click", "start", "update",
                                                 "routine", "call", "tween", "late", "trigger", "destroy", "load"}));
}

// Throws from one lifecycle call (named before it is made, so even its creation can throw); records every call.
const char* g_throw_in = "";
std::vector<std::string> g_calls;

class Thrower : public engine::ComponentOf<Thrower> {
public:
    std::string throw_in = g_throw_in;
    void note(const char* what) {
        g_calls.push_back(what);
        if (throw_in == what) throw std::runtime_error(std::string("broken ") + what);
    }
    void on_create() override { note("create"); }
    void on_enable() override { note("enable"); }
    void on_start() override { note("start"); }
    void on_update() override { note("update"); }
    void on_disable() override { note("disable"); }
    void on_destroy() override { note("destroy"); }
};

// Whichever call throws, the error is one log line naming it, the frame goes on and the order stays the
// documented one: calls raised by adding a component to a live object, by disabling and enabling it, by the
// frame and by destruction all go the same way.
TEST(Lifecycle, AThrowingHandlerAtAnyStepNeitherEscapesNorChangesTheOrder) {
    const std::vector<std::string> expected = {"create", "enable", "start",  "update", "disable",
                                               "enable", "update", "disable", "destroy"};
    for (const char* step : {"create", "enable", "start", "update", "disable", "destroy"}) {
        SCOPED_TRACE(step);
        engine::HeadlessBackend hb;
        g_calls.clear();
        std::vector<std::string> errors;
        const int subscription = engine::log::subscribe([&](engine::LogLevel level, const std::string& line) {
            if (level == engine::LogLevel::Error) errors.push_back(line);
        });
        g_throw_in = step;
        ASSERT_NO_THROW({
            auto* o = hb.world().create_scene("S").create_object("o");
            auto* t = o->add_component<Thrower>();
            hb.step();
            t->set_enabled(false);
            t->set_enabled(true);
            hb.step();
            hb.world().destroy(o);
            hb.step();
        });
        g_throw_in = "";
        engine::log::unsubscribe(subscription);
        EXPECT_EQ(g_calls, expected);
        ASSERT_FALSE(errors.empty());
        EXPECT_NE(errors.front().find(std::string("broken ") + step), std::string::npos) << errors.front();
        EXPECT_NE(errors.front().find(std::string("on_") + step), std::string::npos) << errors.front();
    }
}

class LateCounter : public engine::ComponentOf<LateCounter> {
public:
    int late_updates = 0;
    bool throws = false;
    void on_late_update() override {
        ++late_updates;
        if (throws) throw std::runtime_error("broken late update");
    }
};

// A throwing every-frame call costs only itself: the components after it in the same walk still hear this
// frame, each walk gives one log line per throw, and the next frame goes on the same way.
TEST(Lifecycle, AThrowingEveryFrameCallLeavesTheOthersOfTheFrameToRun) {
    engine::HeadlessBackend hb;
    std::vector<std::string> errors;
    const int subscription = engine::log::subscribe([&](engine::LogLevel level, const std::string& line) {
        if (level == engine::LogLevel::Error) errors.push_back(line);
    });
    auto& scene = hb.world().create_scene("S");
    std::vector<Thrower*> updaters;
    std::vector<LateCounter*> late;
    g_calls.clear();
    for (int i = 0; i < 5; ++i) {
        g_throw_in = (i == 1 || i == 3) ? "update" : "";
        auto* o = scene.create_object("o" + std::to_string(i));
        updaters.push_back(o->add_component<Thrower>());
        late.push_back(o->add_component<LateCounter>());
        late.back()->throws = i == 0 || i == 4;
    }
    g_throw_in = "";
    ASSERT_NO_THROW({
        hb.step();
        hb.step();
    });
    engine::log::unsubscribe(subscription);
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), std::string("update")), 10);
    for (auto* l : late) EXPECT_EQ(l->late_updates, 2);
    EXPECT_EQ(errors.size(), 8u);
}

class Counter : public engine::ComponentOf<Counter> {
public:
    int updates = 0;
    engine::SceneObject* hide_in_update = nullptr;
    engine::SceneObject* show_in_update = nullptr;
    void on_update() override {
        ++updates;
        if (hide_in_update) std::exchange(hide_in_update, nullptr)->set_active(false);
        if (show_in_update) std::exchange(show_in_update, nullptr)->set_active(true);
    }
};

struct Lists : ::testing::Test {
    engine::HeadlessBackend hb;
    engine::World& world = hb.world();
    engine::Scene& scene = world.create_scene("S");
};

// The list of updating components follows the hierarchy: a child moved under a hidden parent stops, one
// shown again (as a pooled copy is) resumes, and changes made in the middle of a frame count from the next.
TEST_F(Lists, UpdatesFollowReparentingHidingPoolingAndDestruction) {
    auto* hidden_parent = scene.create_object("hidden");
    hidden_parent->set_active(false);
    auto* a = scene.create_object("a")->add_component<Counter>();
    auto* b = scene.create_object("b")->add_component<Counter>();
    auto* c = scene.create_object("c")->add_component<Counter>();
    hb.step();
    ASSERT_EQ(a->updates, 1);

    a->object()->set_parent(hidden_parent);
    hb.step();
    EXPECT_EQ(a->updates, 1) << "under a hidden parent";
    a->object()->set_parent(nullptr);
    hb.step();
    EXPECT_EQ(a->updates, 2) << "back at the root";

    // Hidden in the middle of the frame by an earlier update: c does not update this frame; shown again in
    // the middle of a frame (a pooled copy handed out): it updates from the next.
    b->hide_in_update = c->object();
    hb.step();
    const int c_hidden = c->updates;
    hb.step();
    EXPECT_EQ(c->updates, c_hidden);
    b->show_in_update = c->object();
    hb.step();
    EXPECT_EQ(c->updates, c_hidden);
    hb.step();
    EXPECT_EQ(c->updates, c_hidden + 1);

    // Destroyed in the middle of a frame: still in memory until the frame's end, never updated again.
    world.destroy(b->object());
    engine::Handle<Counter> gone(b);
    hb.step();
    EXPECT_FALSE(gone);
    hb.step();
    EXPECT_EQ(a->updates, 8) << "the others go on after a hole in the list";
}

TEST_F(Lists, TheMainCameraIsTheShownOne) {
    auto* first = scene.create_object("first")->add_component<engine::Camera>();
    auto* second = scene.create_object("second")->add_component<engine::Camera>();
    EXPECT_EQ(engine::Camera::main(), first);
    first->object()->set_active(false);
    EXPECT_EQ(engine::Camera::main(), second);
    second->is_main = false;
    EXPECT_EQ(engine::Camera::main(), nullptr);
    first->object()->set_active(true);
    EXPECT_EQ(engine::Camera::main(), first);
    world.destroy(first->object());
    hb.step();
    EXPECT_EQ(engine::Camera::main(), nullptr);
}

class Entered : public engine::ComponentOf<Entered> {
public:
    int count = 0;
    void on_trigger_enter(engine::Collider&) override { ++count; }
};

// The sweep along the track finds entries wherever the colliders lie, also after a move under a parent that
// is itself moved (the cached world positions follow), and a collider shown again enters anew.
TEST_F(Lists, TriggersSeeEntriesAfterMovesHidingAndReparenting) {
    auto* volume = scene.create_object("volume");
    volume->add_component<engine::BoxCollider>()->is_trigger = true;
    auto* heard = volume->add_component<Entered>();
    for (int i = 0; i < 20; ++i)  // colliders along the track, none near the volume
        scene.create_object("tile")->add_component<engine::BoxCollider>()->object()->set_local_position({0, 0, 5.0f + i});
    auto* carrier = scene.create_object("carrier");
    carrier->set_local_position({0.0f, 0.0f, -30.0f});
    auto* ball = carrier->create_child("ball");
    ball->add_component<engine::SphereCollider>();
    hb.step();
    EXPECT_EQ(heard->count, 0);

    carrier->set_local_position({0.0f, 0.0f, 0.0f});  // the parent moves, the ball with it
    hb.step();
    EXPECT_EQ(heard->count, 1);
    hb.step();
    EXPECT_EQ(heard->count, 1) << "staying inside is not a new entry";

    ball->set_active(false);
    hb.step();
    ball->set_active(true);
    hb.step();
    EXPECT_EQ(heard->count, 2) << "shown again inside";

    ball->set_parent(nullptr, false);  // keeps its local position, now relative to the world
    ball->set_local_position({0.0f, 0.0f, -30.0f});
    hb.step();
    ball->set_local_position({0.0f, 0.0f, 0.2f});
    hb.step();
    EXPECT_EQ(heard->count, 3);
}

}  // namespace
