// Lifecycle order, shown-in-hierarchy rules, copies of templates and deferred destruction.
#include <gtest/gtest.h>

#include "engine/core/ref_map.h"
#include "engine/core/world.h"
#include "engine/headless/headless_backend.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "probe.h"

namespace {

using test::calls;
using test::Probe;

// Runs small scenes on a headless backend and checks which lifecycle calls reach their components,
// and in what order. A test builds objects directly or through a registered scene builder, hangs
// Probe components on them, changes visibility, parents or scenes, and steps frames by hand. The
// probes append to one log shared by the whole program, which SetUp empties so that a test sees
// just its own calls. Most checks compare that log as an exact list, so an extra, missing or
// reordered call fails them. Small helper components act from inside their own callbacks, to test
// changes made in the middle of a lifecycle step.
struct Fixture : ::testing::Test {
    engine::HeadlessBackend hb;
    // Bound to a world owned by hb, so hb must stay declared above it: members are initialised in
    // declaration order.
    engine::World& world = hb.world();
    void SetUp() override { calls().clear(); }
};

TEST_F(Fixture, LifecycleRunsInTheDocumentedOrder) {
    // The tags are set after add_component returns, yet the log later reads "a:create" and not
    // "p:create". Creation therefore waits until the builder has finished, and b already exists
    // when a is created.
    world.register_scene({0, "S", [](engine::Scene& s) {
                              auto* a = s.create_object("a");
                              a->add_component<Probe>()->tag = "a";
                              auto* b = a->create_child("b");
                              b->add_component<Probe>()->tag = "b";
                          }});
    world.load_scene_now("S");
    hb.step();
    auto* a = world.find_object("a");
    // Both calls take effect without a step between them. The disable and enable pairs are logged,
    // but no second start follows, since both probes started in the first frame.
    a->set_active(false);
    a->set_active(true);
    hb.step();
    world.app_paused(true);
    world.app_paused(false);
    world.app_quits();
    // The subtree is disabled as a whole before any of it is destroyed, which is why both disables
    // precede both destroys in the list.
    world.destroy(a);
    hb.step();

    const std::vector<std::string> expected = {
        "a:create", "b:create", "a:enable", "b:enable",  // the whole scene is created before anything is shown
        "a:start", "b:start", "a:update", "b:update",    // first-frame calls before every-frame calls
        "a:disable", "b:disable",                        // hiding a parent hides its subtree
        "a:enable", "b:enable",                          // showing again: creation is not repeated
        "a:pause", "b:pause", "a:resume", "b:resume", "a:quit", "b:quit",
        "a:disable", "b:disable", "a:destroy", "b:destroy",
    };
    EXPECT_EQ(calls(), expected);
}

TEST_F(Fixture, ComponentAddedToLiveObjectIsCreatedAndShownAtOnce) {
    auto& scene = world.create_scene("S");
    auto* o = scene.create_object("o");
    o->add_component<Probe>();
    // No frame has run yet: on a live object, creation and enabling happen inside add_component.
    // That is also why the default tag "p" appears, as there is no moment to set another before
    // the calls.
    EXPECT_EQ(calls(), (std::vector<std::string>{"p:create", "p:enable"}));
    hb.step();
    EXPECT_EQ(calls().back(), "p:update");
}

TEST_F(Fixture, HiddenObjectIsCreatedOnlyWhenFirstShown) {
    auto& scene = world.create_scene("S");
    auto* parent = scene.create_object("parent");
    // Hidden before the child exists, so the child is never shown in the hierarchy until the
    // parent is.
    parent->set_active(false);
    auto* child = parent->create_child("child");
    child->add_component<Probe>();
    hb.step();
    EXPECT_TRUE(calls().empty());
    // The child's own flag stays true under a hidden parent; only the combined state is false.
    EXPECT_TRUE(child->active_self());
    EXPECT_FALSE(child->active_in_hierarchy());
    parent->set_active(true);
    // Showing the parent creates and enables the child's component within the same call, before
    // any further step.
    EXPECT_EQ(calls(), (std::vector<std::string>{"p:create", "p:enable"}));
}

TEST_F(Fixture, ShownInHierarchyNeedsEveryParentShown) {
    auto& scene = world.create_scene("S");
    auto* a = scene.create_object("a");
    auto* b = a->create_child("b");
    auto* c = b->create_child("c");
    // The first three flags are what each object is set to; expect_c is their logical and. In
    // "middle hidden", c's own flag is true but b's is false, so c is not shown.
    struct Case {
        const char* name;
        bool a, b, c, expect_c;
    } cases[] = {
        {"all shown", true, true, true, true},
        {"root hidden", false, true, true, false},
        {"middle hidden", true, false, true, false},
        {"self hidden", true, true, false, false},
    };
    // The rows share the same three objects, so each row sets all three flags and inherits nothing
    // from the row before.
    for (auto& k : cases) {
        SCOPED_TRACE(k.name);
        a->set_active(k.a);
        b->set_active(k.b);
        c->set_active(k.c);
        EXPECT_EQ(c->active_in_hierarchy(), k.expect_c);
        EXPECT_EQ(c->active_self(), k.c);
    }
}

// Hides `target` from its own creation, as a screen that starts with a panel closed does.
class Hider : public engine::ComponentOf<Hider> {
public:
    engine::SceneObject* target = nullptr;
    // The target is used without a null check, so it must be assigned before creation runs. The
    // scene builder below can do that because creation waits for the builder to end.
    void on_create() override { target->set_active(false); }
};

TEST_F(Fixture, ObjectHiddenByAnEarlierCreationIsCreatedOnlyWhenShown) {
    world.register_scene({0, "S", [](engine::Scene& s) {
                              auto* screen = s.create_object("screen");
                              auto* panel = screen->create_child("panel");
                              panel->add_component<Probe>()->tag = "panel";
                              // Added after the panel's Probe, but the screen is the parent and is
                              // created first. By the time the panel's turn comes it is hidden, so
                              // its Probe gets no call at all.
                              screen->add_component<Hider>()->target = panel;
                          }});
    world.load_scene_now("S");
    hb.step();
    EXPECT_TRUE(calls().empty());
    // Showing the panel supplies the delayed create and enable; the step after it adds start and
    // update.
    world.find_path("screen/panel")->set_active(true);
    hb.step();
    EXPECT_EQ(calls(), (std::vector<std::string>{"panel:create", "panel:enable", "panel:start", "panel:update"}));
}

// Shows its object again the first time it is hidden.
class Reshower : public engine::ComponentOf<Reshower> {
public:
    bool done = false;
    void on_disable() override {
        if (done) return;
        // Set before the object is shown again, so a later hide, even one arriving during this
        // call, returns early and is left to happen.
        done = true;
        object()->set_active(true);
    }
};

TEST_F(Fixture, ObjectShownAgainFromAnOnDisableKeepsItsOtherComponentsEnabled) {
    auto& scene = world.create_scene("S");
    auto* o = scene.create_object("o");
    o->add_component<Reshower>();
    o->add_component<Probe>();
    hb.step();
    // Drops the calls logged while the object was set up, leaving just those caused by hiding and
    // showing.
    calls().clear();

    o->set_active(false);
    EXPECT_TRUE(o->active_in_hierarchy());
    EXPECT_TRUE(calls().empty());  // it ended shown, so nothing on it was hidden
    // The Reshower has used its one turn, so this hide holds and the Probe is disabled. Showing
    // again enables it without a second create.
    o->set_active(false);
    o->set_active(true);
    EXPECT_EQ(calls(), (std::vector<std::string>{"p:disable", "p:enable"}));
}

TEST_F(Fixture, ComponentHiddenBeforeItsFirstFrameStartsOnceWhenShown) {
    auto& scene = world.create_scene("S");
    auto* o = scene.create_object("o");
    o->add_component<Probe>();
    // Hidden before any frame has run, so the component is created and enabled but still owed its
    // start.
    o->set_active(false);
    // Three frames pass while hidden and log nothing: neither start nor update runs on a hidden
    // component.
    hb.step(3);
    o->set_active(true);
    o->set_active(false);
    o->set_active(true);
    // The owed start comes once, however often the object was toggled. Two frames run, but Probe
    // logs just its first update.
    hb.step(2);
    EXPECT_EQ(calls(), (std::vector<std::string>{"p:create", "p:enable", "p:disable", "p:enable", "p:disable",
                                                 "p:enable", "p:start", "p:update"}));
}

// Destroys a child of its own object as it goes, as an owner of spawned pieces might.
class ChildReaper : public engine::ComponentOf<ChildReaper> {
public:
    // Needs two children on the object, as the indexes are not checked here.
    void on_disable() override { world().destroy(object()->child(0)); }
    // Index 1 counts on the first child still being in the list; had it already left, the second
    // child would have moved to index 0.
    void on_destroy() override { world().destroy(object()->child(1)); }
};

TEST_F(Fixture, DestroyingChildrenFromTheParentsOwnDestructionIsSafe) {
    auto& scene = world.create_scene("S");
    auto* parent = scene.create_object("parent");
    parent->create_child("a")->add_component<Probe>()->tag = "a";
    parent->create_child("b");
    parent->add_component<ChildReaper>();
    hb.step();
    calls().clear();
    world.destroy(parent);
    hb.step();
    EXPECT_EQ(world.find_object("parent"), nullptr);
    // Child "a" is asked to go by the reaper and also goes with its parent, yet it is disabled and
    // destroyed exactly once.
    EXPECT_EQ(calls(), (std::vector<std::string>{"a:disable", "a:destroy"}));
}

// Leaves something behind as it goes: a sparkle with a collider, made while its scene unloads.
class Spawner : public engine::ComponentOf<Spawner> {
public:
    // Runs while scene A is being torn down, so the new object appears after the unloading has
    // begun. Its Probe is created and enabled at once, as on any live object.
    void on_destroy() override {
        auto* sparkle = world().create_object("sparkle");
        sparkle->add_component<Probe>();
        sparkle->add_component<engine::BoxCollider>();
    }
};

class Loader : public engine::ComponentOf<Loader> {
public:
    // Asks for the load during the frame; the running scene is left in place until the frame ends,
    // so this component is not destroyed inside its own update.
    void on_update() override { world().load_scene("B"); }
};

TEST_F(Fixture, ObjectsMadeWhileASceneUnloadsGoWithItThroughTheirWholeLifecycle) {
    world.register_scene({0, "A", [](engine::Scene& s) {
                              auto* o = s.create_object("a");
                              o->add_component<Spawner>();
                              o->add_component<Loader>();
                          }});
    world.register_scene({1, "B", [](engine::Scene& s) { s.create_object("b"); }});
    world.load_scene_now("A");
    hb.step();  // the load asked for during this frame happens at its end

    EXPECT_EQ(world.active_scene()->name(), "B");
    EXPECT_EQ(world.find_object("sparkle"), nullptr);
    // The sparkle has no start or update because it never lived through a frame, but it still gets
    // a matching disable and destroy.
    EXPECT_EQ(calls(), (std::vector<std::string>{"p:create", "p:enable", "p:disable", "p:destroy"}));
    EXPECT_TRUE(world.physics().colliders().empty());
    // The ray runs from y = 5 down to y = -5 through the origin, where a new object sits by
    // default, so a collider left behind would be hit.
    EXPECT_FALSE(world.physics().raycast({0, 5, 0}, {0, -1, 0}, 10.0f));
}

TEST_F(Fixture, MovingUnderAHiddenParentHidesAndMovingBackShows) {
    auto& scene = world.create_scene("S");
    auto* shown = scene.create_object("shown");
    auto* hidden = scene.create_object("hidden");
    hidden->set_active(false);
    auto* o = shown->create_child("o");
    o->add_component<Probe>();
    calls().clear();

    // A change of parent counts as hiding when the new parent is hidden, although the object's own
    // flag is untouched.
    o->set_parent(hidden);
    EXPECT_FALSE(o->active_in_hierarchy());
    o->set_parent(shown);
    // Going from a shown parent to no parent leaves the object shown, so this move adds nothing to
    // the log.
    o->set_parent(nullptr);
    EXPECT_EQ(calls(), (std::vector<std::string>{"p:disable", "p:enable"}));
}

class Row : public engine::ComponentOf<Row> {
public:
    int value = 0;
    engine::SceneObject* label = nullptr;     // inside the row's tree
    engine::SceneObject* outside = nullptr;   // outside it
    // Called for the copy. A reference to something inside the copied tree is swapped for its
    // counterpart, while one to anything outside comes back unchanged, so both fields can be
    // passed without knowing which kind they are.
    void remap(const engine::RefMap& map) override {
        map.remap(label);
        map.remap(outside);
    }
};

TEST_F(Fixture, CopyOfTemplateKeepsFieldsAndRemapsInnerReferences) {
    auto& scene = world.create_scene("S");
    auto* elsewhere = scene.create_object("elsewhere");
    auto* tmpl = scene.create_object("row");
    auto* label = tmpl->create_child("label");
    auto* icon = tmpl->create_child("icon");
    // Hidden so that the copy can be checked for keeping each child's own flag as well as its
    // fields.
    icon->set_active(false);
    auto* row = tmpl->add_component<Row>();
    row->value = 42;
    row->label = label;
    row->outside = elsewhere;

    // The quaternion takes w first, so (1, 0, 0, 0) means no rotation.
    auto* copy = world.instantiate(*tmpl, glm::vec3(1, 2, 3), glm::quat(1, 0, 0, 0));
    auto* copied = copy->get_component<Row>();
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copy->instance_id(), tmpl->instance_id());
    EXPECT_NE(copy->child(0)->instance_id(), label->instance_id());
    EXPECT_EQ(copied->value, 42);
    // Had the pointer merely been copied, it would still name the template's label and editing the
    // copy would change the template.
    EXPECT_EQ(copied->label, copy->child(0));
    EXPECT_EQ(copied->outside, elsewhere);
    EXPECT_TRUE(copy->child(0)->active_self());
    EXPECT_FALSE(copy->child(1)->active_self());
    EXPECT_EQ(copy->world_position(), glm::vec3(1, 2, 3));
    EXPECT_EQ(copy->name(), "row");
}

TEST_F(Fixture, DestroyIsDeferredAndHandlesGoNull) {
    auto& scene = world.create_scene("S");
    auto* o = scene.create_object("o");
    o->add_component<Probe>();
    engine::Handle<engine::SceneObject> h(o);
    world.destroy(o);
    EXPECT_TRUE(h);  // still there until the frame's safe point
    hb.step();
    // The handle turns false by itself once the object is gone, whereas the raw pointer o must not
    // be used after this step.
    EXPECT_FALSE(h);
    EXPECT_EQ(calls().back(), "p:destroy");
}

TEST_F(Fixture, SurvivingObjectsOutliveSceneLoads) {
    world.register_scene({0, "A", [](engine::Scene& s) { s.create_object("keeper"); s.create_object("gone"); }});
    world.register_scene({1, "B", [](engine::Scene& s) {
                              s.create_object("b");
                              auto* menu = s.create_object("menu");  // marked while its scene is built
                              menu->add_component<Probe>()->tag = "menu";
                              s.world().keep_across_loads(menu);
                          }});
    world.load_scene_now("A");
    world.keep_across_loads(world.find_object("keeper"));
    // Asks for the scene by its registered number, here B. The returned object reports completion,
    // which comes during the step and not here.
    auto load = world.load_scene(1);
    EXPECT_FALSE(load->is_done());
    hb.step();
    EXPECT_TRUE(load->is_done());
    EXPECT_NE(world.find_object("keeper"), nullptr);
    EXPECT_EQ(world.find_object("gone"), nullptr);
    EXPECT_NE(world.find_object("b"), nullptr);
    EXPECT_EQ(world.active_scene()->name(), "B");
    // An assertion that stops the test, because the next line dereferences the result.
    ASSERT_NE(world.find_object("menu"), nullptr);
    EXPECT_TRUE(world.find_object("menu")->survives_scene_load());
    // The load finishes at the end of the frame, after starts and updates have run, so the menu
    // has been created and enabled but not yet started.
    EXPECT_EQ(calls(), (std::vector<std::string>{"menu:create", "menu:enable"}));
}

TEST_F(Fixture, FindByPathAndActiveComponent) {
    auto& scene = world.create_scene("S");
    auto* root = scene.create_object("Canvas");
    auto* panel = root->create_child("Panel");
    auto* hidden = panel->create_child("Hidden");
    hidden->add_component<Probe>()->tag = "hidden";
    hidden->set_active(false);
    auto* shown = panel->create_child("Shown");
    shown->add_component<Probe>()->tag = "shown";
    EXPECT_EQ(world.find_path("Canvas/Panel/Shown"), shown);
    EXPECT_EQ(world.find_path("Canvas/Nope"), nullptr);
    // The hidden probe was added first and was already created while shown, so a search that
    // ignored visibility could return it.
    EXPECT_EQ(world.find_active_component<Probe>()->tag, "shown");
}

}  // namespace
