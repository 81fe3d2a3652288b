// The process-wide rewarded-video client and its stand-in when there is no ad network.
#include "engine/platform/rewarded_ads.h"

#include <atomic>
#include <string>

#include "engine/core/log.h"

namespace engine {

// Gives the game a rewarded-video client even with no ad network, so callers reach for one through
// the slot without testing for null, and turns results into words for messages.
const char* to_string(RewardedResult result) {
    switch (result) {
        case RewardedResult::Finished: return "finished";
        case RewardedResult::Skipped: return "skipped";
        case RewardedResult::Failed: return "failed";
    }
    return "failed";
}

namespace {

class NoRewardedAds final : public RewardedAds {
public:
    void initialise(std::string_view game_id, bool) override {
        log::info("No rewarded-video network: initialise ignored for game " + std::string(game_id));
    }
    bool is_ready(std::string_view) const override { return false; }
    void show(std::string_view placement, RewardedCallback on_result) override {
        log::warning("No rewarded-video network: " + std::string(placement) + " failed");
        // The callback runs inside show(), before it returns, so a caller must have its own state
        // ready first. An empty callback is allowed and skipped.
        if (on_result) on_result(RewardedResult::Failed);
    }
};

RewardedAds& no_ads() {
    static NoRewardedAds ads;
    return ads;
}

}  // namespace

ServiceSlot<RewardedAds>& rewarded_ads_slot() {
    // Built on first use, so code running during static initialisation can already ask for it.
    static ServiceSlot<RewardedAds> slot(no_ads);
    return slot;
}

}  // namespace engine
