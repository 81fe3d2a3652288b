// The singleton base: the object it makes when there is none, and its answer once the app is quitting.
#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/headless/headless_backend.h"
#include "engine/io/test_files.h"
#include "gameplay/game_manager.h"
#include "gameplay/pool_manager.h"

namespace {

// Checks the answers Instance() can give: a component made on demand when the scenes hold none,
// the one already placed in a scene, and null once the app has quit. Every test builds a backend
// and a scene before its first call, because the lookup works on that world.
TEST(Singleton, PoolWithNoneInTheScenesIsMadeOnANamedSurvivingObject) {
    engine::HeadlessBackend hb;
    hb.world().create_scene("Empty");
    PoolManager* pool = PoolManager::Instance();
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->object()->name(), "PoolManager (Singleton)");
    EXPECT_TRUE(pool->object()->survives_scene_load());
    EXPECT_TRUE(pool->pool.empty());
    EXPECT_EQ(PoolManager::Instance(), pool);
}

TEST(Singleton, InstanceFoundInTheSceneIsNotMadeAgain) {
    engine::HeadlessBackend hb;
    hb.world().create_scene("S");
    engine::SceneObject* o = hb.world().create_object("Pool");
    PoolManager* placed = o->add_component<PoolManager>();
    EXPECT_EQ(PoolManager::Instance(), placed);
    // The generated name would show up here if the lookup had made a second pool.
    EXPECT_EQ(hb.world().find_object("PoolManager (Singleton)"), nullptr);
}

TEST(Singleton, AfterTheAppQuitsInstanceIsNullWithAWarning) {
    test_files::LogCapture log;
    engine::HeadlessBackend hb;
    hb.world().create_scene("S");
    hb.world().create_object("Manager")->add_component<Game_Manager>();
    // Shows that the manager could be found before, so the null below comes from quitting.
    ASSERT_NE(Game_Manager::Instance(), nullptr);
    hb.world().app_quits();
    EXPECT_EQ(Game_Manager::Instance(), nullptr);
    ASSERT_FALSE(log.lines.empty());
    EXPECT_EQ(log.lines.back(), "[Singleton] Instance 'Game_Manager' already destroyed. Returning null.");
}

}  // namespace
