// Work for the services library handed over while its bridge starts: held in order, run once it is there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/java_bridge.h"

namespace {

TEST(JavaBridgeStart, WorkWaitsInOrderWhileTheBridgeStartsAndRunsAtOnceOtherwise) {
    std::vector<std::string> done;
    engine::when_java_bridge_ready([&] { done.push_back("now"); });
    EXPECT_EQ(done, (std::vector<std::string>{"now"}));

    engine::hold_java_bridge();
    engine::when_java_bridge_ready([&] {
        done.push_back("first");
        // Handed over by waiting work: the bridge is there by now, so it runs at once.
        engine::when_java_bridge_ready([&] { done.push_back("from first"); });
    });
    engine::when_java_bridge_ready([&] { done.push_back("second"); });
    EXPECT_TRUE(engine::java_bridge_held());
    EXPECT_EQ(done.size(), 1u);

    engine::release_java_bridge();
    EXPECT_FALSE(engine::java_bridge_held());
    EXPECT_EQ(done, (std::vector<std::string>{"now", "first", "from first", "second"}));
}

TEST(JavaBridgeStart, AStartThatGoesAwayDropsWhatWaitedForIt) {
    int runs = 0;
    engine::hold_java_bridge();
    engine::when_java_bridge_ready([&] { ++runs; });
    engine::drop_java_bridge_work();
    engine::release_java_bridge();
    EXPECT_EQ(runs, 0);
    engine::when_java_bridge_ready([&] { ++runs; });
    EXPECT_EQ(runs, 1);
}

}  // namespace
