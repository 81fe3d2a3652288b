// Ray tests against box and sphere colliders, and trigger volumes raising "entered" once per entry.
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/headless/headless_backend.h"
#include "engine/io/test_files.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"

namespace {

// Builds small scenes in a headless world and checks which solid collider a ray meets and who
// hears on_trigger_enter when a collider comes to overlap a trigger volume. Rays are asked
// directly, with no step in between; entries are raised while hb.step() runs, so those tests place
// objects, step, and then read counts kept by small components. The world and scene members come
// from hb, which must therefore stay declared first.
struct Physics : ::testing::Test {
    engine::HeadlessBackend hb;
    engine::World& world = hb.world();
    engine::Scene& scene = world.create_scene("S");

    engine::SceneObject* tile(glm::vec3 at) {
        auto* t = scene.create_object("tile");
        t->set_world_position(at);
        t->add_component<engine::BoxCollider>()->size = {1.2f, 0.2f, 1.2f};
        return t;
    }
    // A trigger volume the size of the camera's, at `at`.
    engine::SceneObject* volume(glm::vec3 at) {
        auto* v = scene.create_object("camera box");
        auto* box = v->add_component<engine::BoxCollider>();
        box->is_trigger = true;
        // Thin along z: placed at z 5 it spans z 4.5 to 5.5.
        box->size = {10, 10, 1};
        v->set_world_position(at);
        return v;
    }
};

TEST_F(Physics, DownwardRayHitsTheTileUnderTheBallAndMissesBesideIt) {
    // Half the height is 0.1, so a centre at y -0.1 puts the top face exactly at y 0. The tile
    // covers x -0.6 to 0.6 and z 4.4 to 5.6.
    tile({0, -0.1f, 5});
    // Worked against those edges: x 0.55 is inside 0.6 and 0.7 is not, z 6 lies past 5.6, and a
    // ray of 10 from y 10.5 ends at y 0.5, above the tile. Rays from y 0 start on the top face,
    // and distance zero counts as a hit.
    struct Case {
        const char* name;
        glm::vec3 origin;
        bool hit;
    } cases[] = {
        {"centred", {0, 0, 5}, true},
        {"near the edge", {0.55f, 0, 5}, true},
        {"beside", {0.7f, 0, 5}, false},
        {"between tiles", {0, 0, 6}, false},
        {"too high for 10 units", {0, 10.5f, 5}, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(world.physics().raycast(c.origin, {0, -1, 0}, 10.0f), c.hit);
    }
}

TEST_F(Physics, BoxBoundsFollowEveryChangeOfTheirObjectItsParentOrTheirShape) {
    // The bounds are kept between frames: each of these changes must still move them.
    auto* parent = scene.create_object("row");
    auto* t = world.create_object("tile", parent);
    auto* box = t->add_component<engine::BoxCollider>();
    box->size = {1.0f, 0.2f, 1.0f};
    // Reaches from y 1 down to y -1, through the height of the box, so x and z alone decide the
    // result. No step runs between the changes below: a ray must see each one at once.
    auto hits_at = [&](float x, float z) { return world.physics().raycast({x, 1.0f, z}, {0, -1, 0}, 2.0f); };
    EXPECT_TRUE(hits_at(0, 0));

    t->set_local_position({3.0f, 0.0f, 0.0f});  // the object itself
    EXPECT_FALSE(hits_at(0, 0));
    EXPECT_TRUE(hits_at(3, 0));
    parent->set_local_position({0.0f, 0.0f, 4.0f});  // its parent
    EXPECT_FALSE(hits_at(3, 0));
    EXPECT_TRUE(hits_at(3, 4));
    // Now 3 wide around x 3, the box spans x 1.5 to 4.5, so 4.4 is just inside.
    box->size.x = 3.0f;  // its shape
    EXPECT_TRUE(hits_at(4.4f, 4));
    // The offset moves the middle to x 1 and the span to -0.5 to 2.5, while the object itself
    // stays at x 3.
    box->center.x = -2.0f;
    EXPECT_FALSE(hits_at(4.4f, 4));
    EXPECT_TRUE(hits_at(1.0f, 4));
    EXPECT_FALSE(hits_at(4.5f, 4));
    // The scale doubles the position, the offset and the size: 3 * 2 - 2 * 2 = 2 for the middle,
    // with 3 to either side.
    parent->set_local_scale(glm::vec3(2.0f));  // a scale above it: the box spans x -1 to 5
    EXPECT_TRUE(hits_at(4.5f, 4));
}

TEST_F(Physics, RaySkipsTriggersHiddenCollidersAndTheColliderItStartsIn) {
    auto* t = tile({0, -0.1f, 0});
    auto* ball = scene.create_object("ball");
    ball->add_component<engine::SphereCollider>()->radius = 0.3f;
    auto* volume = scene.create_object("volume");
    volume->set_world_position({0, -2, 0});
    auto* box = volume->add_component<engine::BoxCollider>();
    box->is_trigger = true;
    // Spans y -4.5 to 0.5, so the ray below starts inside the trigger as well as inside the ball,
    // and neither may be reported.
    box->size = glm::vec3(5.0f);

    engine::RayHit hit;
    ASSERT_TRUE(world.physics().raycast({0, 0, 0}, {0, -1, 0}, 10.0f, &hit));
    EXPECT_EQ(hit.collider->object(), t);
    EXPECT_NEAR(hit.distance, 0.0f, 1e-5f);
    // With the tile hidden just the ball and the trigger are left, so a miss shows that both are
    // skipped.
    t->set_active(false);
    EXPECT_FALSE(world.physics().raycast({0, 0, 0}, {0, -1, 0}, 10.0f));
}

class Counter : public engine::ComponentOf<Counter> {
public:
    int entered = 0;
    void on_trigger_enter(engine::Collider&) override { ++entered; }
};

TEST_F(Physics, TriggerRaisesEnteredOncePerEntry) {
    auto* cam = scene.create_object("camera box");
    auto* box = cam->add_component<engine::BoxCollider>();
    box->is_trigger = true;
    // Still at the origin, the volume ends at z 0.5 while the tile begins at 4.4, so the first
    // step must count nothing.
    box->size = {10, 10, 1};
    auto* counter = cam->add_component<Counter>();
    auto* t = tile({0, 0, 5});
    auto* tile_counter = t->add_component<Counter>();

    hb.step();
    EXPECT_EQ(counter->entered, 0);
    cam->set_world_position({0, 0, 5});
    // Three steps with the overlap unchanged: staying inside must not count again. Both sides are
    // told, the tile too, though its own collider is no trigger.
    hb.step(3);
    EXPECT_EQ(counter->entered, 1);
    EXPECT_EQ(tile_counter->entered, 1);
    // Hidden and shown again inside the volume counts as a new entry (a pooled tile reused).
    t->set_active(false);
    hb.step();
    t->set_active(true);
    hb.step();
    EXPECT_EQ(counter->entered, 2);
}

// Hides whatever enters its volume, as the camera's cleanup does with passed tiles.
class Recycler : public engine::ComponentOf<Recycler> {
public:
    int entered = 0;
    void on_trigger_enter(engine::Collider& other) override {
        ++entered;
        // Deactivates the other object from inside the callback, so the physics step has to cope
        // with a collider vanishing while entries are being raised.
        other.object()->set_active(false);
    }
};

TEST_F(Physics, ObjectHiddenByATriggerAndHandedOutAgainInsideItEntersAgain) {
    auto* cam = scene.create_object("camera box");
    auto* box = cam->add_component<engine::BoxCollider>();
    box->is_trigger = true;
    box->size = {10, 10, 1};
    auto* recycler = cam->add_component<Recycler>();
    cam->set_world_position({0, 0, 5});
    auto* t = tile({0, 0, 5});

    hb.step();
    EXPECT_EQ(recycler->entered, 1);
    EXPECT_FALSE(t->active_self());
    t->set_active(true);  // the pool reuses it before the next trigger check, still inside the volume
    // Unlike the test before, no step ran while the tile was hidden, so hiding by itself must end
    // the old contact for the count to reach 2.
    hb.step();
    EXPECT_EQ(recycler->entered, 2);
}

TEST_F(Physics, ASleepingTileMovedIntoTheVolumeEntersWhenItWakes) {
    // As the pool hands a copy out: hidden far away, its bounds kept from there, moved while hidden, then shown.
    auto* counter = volume({0, 0, 5})->add_component<Counter>();
    auto* t = tile({1000, 1000, 100});
    // Lets the physics see the tile at its far position first, so that stale bounds from there
    // would make the later entry fail.
    hb.step();
    t->set_active(false);
    hb.step();
    EXPECT_EQ(counter->entered, 0);

    t->set_world_position({0, 0, 5});
    hb.step();
    EXPECT_EQ(counter->entered, 0) << "a sleeping tile touches nothing";
    t->set_active(true);
    hb.step();
    EXPECT_EQ(counter->entered, 1);
}

class Thrower : public engine::ComponentOf<Thrower> {
public:
    void on_trigger_enter(engine::Collider&) override { throw std::runtime_error("pickup without a star"); }
};

TEST_F(Physics, AThrowingTriggerHandlerIsLoggedAndTheOtherSideStillHears) {
    test_files::LogCapture log;
    auto* volume = scene.create_object("volume");
    auto* box = volume->add_component<engine::BoxCollider>();
    box->is_trigger = true;
    // Added ahead of the Counter on the same object: the exception must stop neither this sibling
    // component nor the tile's handler, nor escape from hb.step().
    volume->add_component<Thrower>();
    auto* volume_counter = volume->add_component<Counter>();
    auto* t = tile({0, 0, 0});
    auto* tile_counter = t->add_component<Counter>();

    hb.step();
    EXPECT_EQ(volume_counter->entered, 1);
    EXPECT_EQ(tile_counter->entered, 1);
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_NE(log.errors[0].find("pickup without a star"), std::string::npos) << log.errors[0];
}

}  // namespace
