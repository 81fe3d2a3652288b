// The headless rewarded-video client: readiness, scripted results and when they are delivered.
#include <vector>

#include <gtest/gtest.h>

#include "engine/headless/scripted_rewarded_ads.h"

namespace {

using engine::RewardedDelivery;
using engine::RewardedResult;
using engine::ScriptedRewardedAds;

// Used as the key for readiness and for shows. Any other name counts as a separate placement with
// its own readiness.
constexpr const char* k_placement = "rewardedVideo";

class ScriptedRewardedAdsTest : public ::testing::Test {
protected:
    // Each callback appends to the fixture's list through this, so callbacks for several shows can
    // be told apart only by order. None may run after the test has ended.
    engine::RewardedCallback record() {
        return [this](RewardedResult result) { results.push_back(result); };
    }

    std::vector<RewardedResult> results;
};

TEST_F(ScriptedRewardedAdsTest, ShowsTakeTheScriptedResultsInOrderThenFinished) {
    ScriptedRewardedAds ads(RewardedDelivery::Immediate);
    ads.set_ready(k_placement, true);
    ads.queue_result(RewardedResult::Skipped);
    ads.queue_result(RewardedResult::Failed);

    // Three shows against two queued results: the first takes Skipped, the second Failed, and the
    // third finds the queue empty and gets Finished. The placement stays ready throughout, so a
    // show does not use readiness up.
    for (int i = 0; i < 3; ++i) ads.show(k_placement, record());

    EXPECT_EQ(results, (std::vector{RewardedResult::Skipped, RewardedResult::Failed, RewardedResult::Finished}));
}

TEST_F(ScriptedRewardedAdsTest, OnlyPlacementsSetReadyAreReady) {
    ScriptedRewardedAds ads;
    EXPECT_FALSE(ads.is_ready(k_placement));
    ads.set_ready(k_placement, true);
    EXPECT_TRUE(ads.is_ready(k_placement));
    EXPECT_FALSE(ads.is_ready("other"));
    ads.set_ready(k_placement, false);
    EXPECT_FALSE(ads.is_ready(k_placement));
}

TEST_F(ScriptedRewardedAdsTest, AShowOfAPlacementNotReadyFailsAndLeavesTheScript) {
    ScriptedRewardedAds ads(RewardedDelivery::Immediate);
    ads.queue_result(RewardedResult::Skipped);

    // Not ready yet, so this fails at once without consuming the queued Skipped, which the next
    // show then receives.
    ads.show(k_placement, record());
    ads.set_ready(k_placement, true);
    ads.show(k_placement, record());

    EXPECT_EQ(results, (std::vector{RewardedResult::Failed, RewardedResult::Skipped}));
    // The list of shows includes the failed attempt, so it counts requests and not successful
    // videos.
    EXPECT_EQ(ads.shown(), (std::vector<std::string>{k_placement, k_placement}));
}

TEST_F(ScriptedRewardedAdsTest, OnPumpDeliveryWaitsForTheNextPumpAndKeepsShowOrder) {
    ScriptedRewardedAds ads(RewardedDelivery::OnPump);
    ads.set_ready(k_placement, true);
    ads.queue_result(RewardedResult::Skipped);

    ads.show(k_placement, record());
    ads.show(k_placement, record());
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(ads.pending(), 2u);

    // pump() returns how many results it delivered: two here, and zero below once nothing is
    // pending.
    EXPECT_EQ(ads.pump(), 2);
    EXPECT_EQ(results, (std::vector{RewardedResult::Skipped, RewardedResult::Finished}));
    EXPECT_EQ(ads.pump(), 0);
}

TEST_F(ScriptedRewardedAdsTest, AShowFromAResultCallbackWaitsForTheFollowingPump) {
    ScriptedRewardedAds ads(RewardedDelivery::OnPump);
    ads.set_ready(k_placement, true);
    // Requests another show while pump() is still delivering this result, so the queue changes
    // under the running pump.
    ads.show(k_placement, [&](RewardedResult result) {
        results.push_back(result);
        ads.show(k_placement, record());
    });

    // Returns 1, not 2: a pump delivers only what was waiting when it began. Otherwise a callback
    // that always shows again could keep a single pump running forever.
    EXPECT_EQ(ads.pump(), 1);
    EXPECT_EQ(results.size(), 1u);
    EXPECT_EQ(ads.pump(), 1);
    EXPECT_EQ(results.size(), 2u);
}

TEST_F(ScriptedRewardedAdsTest, RemembersItsInitialisation) {
    ScriptedRewardedAds ads;
    EXPECT_FALSE(ads.initialised());
    ads.initialise("1234567", false);
    EXPECT_TRUE(ads.initialised());
    EXPECT_EQ(ads.game_id(), "1234567");
    EXPECT_FALSE(ads.test_mode());
}

TEST_F(ScriptedRewardedAdsTest, WithoutANetworkNothingIsReadyAndAShowFailsAtOnce) {
    engine::RewardedAds& none = engine::rewarded_ads();
    EXPECT_FALSE(none.is_ready(k_placement));
    // The default client delivers the failure inside show(), so no pump is needed before the
    // check.
    none.show(k_placement, record());
    EXPECT_EQ(results, std::vector{RewardedResult::Failed});
}

TEST_F(ScriptedRewardedAdsTest, TheScopedClientIsTheCurrentOneForItsScope) {
    ScriptedRewardedAds ads;
    engine::RewardedAds* before = &engine::rewarded_ads();
    {
        engine::ScopedRewardedAds scoped{ads};
        EXPECT_EQ(&engine::rewarded_ads(), &ads);
    }
    // The address must match the earlier one, so leaving the scope brings back the previous
    // client.
    EXPECT_EQ(&engine::rewarded_ads(), before);
}

}  // namespace
