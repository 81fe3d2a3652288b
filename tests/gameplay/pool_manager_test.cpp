// The object pool: reuse of hidden copies, hidden parents, hiding all copies, delayed hiding.
#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/headless/headless_backend.h"
#include "engine/io/test_files.h"
#include "gameplay/pool_manager.h"

namespace {

// Drives the pool through a headless world: InitObject hands out a copy of a template, hiding that
// copy frees it, and a later request for the same template gets it back instead of a new one.
// Copies are kept in lists keyed by the template's instance id, so templates do not mix. Each test
// gets its own fixture and so begins with a new world.
const glm::quat k_none{1.0f, 0.0f, 0.0f, 0.0f};

struct PoolTest : ::testing::Test {
    test_files::LogCapture log;
    engine::HeadlessBackend hb;
    // Bound to hb while the fixture is built, so hb has to be declared above it.
    engine::World& world = hb.world();
    engine::SceneObject* holder = nullptr;
    engine::SceneObject* tile = nullptr;

    void SetUp() override {
        world.create_scene("Pool");
        holder = world.create_object("Templates");
        // Hides the templates through their parent. A copy made without a parent does not hang
        // under this holder and can be seen.
        holder->set_active(false);
        tile = world.create_object("Tile", holder);
        tile->create_child("Top");
    }
    // SetUp places no pool, so the first call in a test makes one.
    PoolManager& pool() { return *PoolManager::Instance(); }
};

TEST_F(PoolTest, HiddenCopyIsHandedOutAgainAtTheNewPlace) {
    engine::SceneObject* a = pool().InitObject(*tile, {1, 0, 0}, k_none);
    engine::SceneObject* b = pool().InitObject(*tile, {2, 0, 0}, k_none);
    EXPECT_NE(a, b) << "a shown copy is never handed out twice";
    a->set_active(false);
    engine::SceneObject* c = pool().InitObject(*tile, {3, 0, 5}, k_none);
    EXPECT_EQ(c, a);
    EXPECT_TRUE(c->active_self());
    EXPECT_EQ(c->world_position(), glm::vec3(3, 0, 5));
    // Three requests but only two copies, because the third took over the first one.
    EXPECT_EQ(pool().pool[tile->instance_id()].size(), 2u);
}

TEST_F(PoolTest, CopyUnderAHiddenParentCountsAsFree) {
    engine::SceneObject* area = world.create_object("GamePlay");
    engine::SceneObject* a = pool().InitObject(*tile, {1, 0, 0}, k_none, area);
    area->set_active(false);
    // The copy's own flag is still on, so the pool has to judge by visibility in the hierarchy to
    // find it free.
    ASSERT_TRUE(a->active_self());
    engine::SceneObject* again = pool().InitObject(*tile, {4, 0, 0}, k_none);
    EXPECT_EQ(again, a);
    EXPECT_EQ(again->parent(), area) << "without a parent given, a reused copy keeps its own";
    EXPECT_FALSE(again->active_in_hierarchy()) << "it stays unseen until its parent is shown";
}

TEST_F(PoolTest, ReusedCopyKeepsItsChildrensShownState) {
    engine::SceneObject* a = pool().InitObject(*tile, {0, 0, 0}, k_none);
    // Stands for what an earlier use left behind: whoever takes a reused copy has to set its
    // children again.
    a->child(0)->set_active(false);
    a->set_active(false);
    engine::SceneObject* again = pool().InitObject(*tile, {0, 0, 1}, k_none);
    ASSERT_EQ(again, a);
    EXPECT_FALSE(again->child(0)->active_self());
}

TEST_F(PoolTest, DestroyAllObjectHidesEveryCopyOfItsTemplateOnly) {
    engine::SceneObject* star = world.create_object("Star", holder);
    engine::SceneObject* a = pool().InitObject(*tile, {0, 0, 0}, k_none);
    engine::SceneObject* b = pool().InitObject(*tile, {0, 0, 1}, k_none);
    engine::SceneObject* s = pool().InitObject(*star, {0, 0, 2}, k_none);
    pool().DestroyAllObject(*tile);
    EXPECT_FALSE(a->active_self());
    EXPECT_FALSE(b->active_self());
    EXPECT_TRUE(s->active_self());
}

TEST_F(PoolTest, DestroyAllObjectForAnUnusedTemplateDoesNothing) {
    engine::SceneObject* unused = world.create_object("Unused", holder);
    pool().DestroyAllObject(*unused);
    // Asking about an unknown template may not leave an empty list under its id.
    EXPECT_TRUE(pool().pool.empty());
}

TEST_F(PoolTest, DestroyObjectHidesAtOnceOrAfterGameTime) {
    engine::SceneObject* now = pool().InitObject(*tile, {0, 0, 0}, k_none);
    engine::SceneObject* later = pool().InitObject(*tile, {0, 0, 1}, k_none);
    pool().DestroyObject(now, 0.0f);
    EXPECT_FALSE(now->active_self()) << "a zero delay hides during the call";
    pool().DestroyObject(later, 0.5f);
    // A step is 0.02 s, so 24 steps stay short of the 0.5 s delay and the 25th reaches it.
    hb.step(24);  // 0.48 s
    EXPECT_TRUE(later->active_self());
    hb.step(1);
    EXPECT_FALSE(later->active_self());
}

TEST_F(PoolTest, InitFirstMakesHiddenCopiesAndRefusesATemplateTwice) {
    engine::SceneObject* area = world.create_object("GamePlay");
    pool().InitFirst(*tile, 3, area);
    auto& list = pool().pool[tile->instance_id()];
    ASSERT_EQ(list.size(), 3u);
    for (auto& copy : list) {
        EXPECT_FALSE(copy->active_self());
        EXPECT_EQ(copy->parent(), area);
        // Spare copies are parked far from the origin until they are handed out.
        EXPECT_EQ(copy->world_position(), glm::vec3(1000, 1000, 100));
    }
    // With all three copies free, the search takes the front of the list.
    engine::SceneObject* first = list[0].get();
    EXPECT_EQ(pool().InitObject(*tile, {0, 0, 0}, k_none), first);

    // The second call adds nothing, so the count stays at 3 rather than 5, and an error names the
    // template.
    pool().InitFirst(*tile, 2, area);
    EXPECT_EQ(list.size(), 3u);
    ASSERT_FALSE(log.errors.empty());
    EXPECT_NE(log.errors.back().find("Tile"), std::string::npos);
}

TEST_F(PoolTest, CopyDestroyedElsewhereIsPassedOver) {
    engine::SceneObject* a = pool().InitObject(*tile, {0, 0, 0}, k_none);
    world.destroy(a);
    // Lets the destruction finish, so the next request meets a list whose copy is gone. The new
    // pointer is not compared with the old one, since a freed address may be used again.
    hb.step();
    engine::SceneObject* b = pool().InitObject(*tile, {0, 0, 1}, k_none);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->active_in_hierarchy());
}

}  // namespace
