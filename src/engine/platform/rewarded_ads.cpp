// The process-wide rewarded-video client and its stand-in when there is no ad network.
#include "engine/platform/rewarded_ads.h"

#include <atomic>
#include <string>

#include "engine/core/log.h"

namespace engine {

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
        if (on_result) on_result(RewardedResult::Failed);
    }
};

NoRewardedAds g_no_ads;
std::atomic<RewardedAds*> g_ads{nullptr};

}  // namespace

RewardedAds& rewarded_ads() {
    RewardedAds* ads = g_ads.load();
    return ads ? *ads : g_no_ads;
}

void set_rewarded_ads(RewardedAds* ads) { g_ads.store(ads); }

ScopedRewardedAds::ScopedRewardedAds(RewardedAds& ads) : m_previous(g_ads.exchange(&ads)) {}

ScopedRewardedAds::~ScopedRewardedAds() { g_ads.store(m_previous); }

}  // namespace engine
