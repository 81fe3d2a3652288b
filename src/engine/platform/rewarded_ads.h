// The rewarded-video ad network client: initialise, ask whether a placement is ready, show it and hear the result.
#pragma once

#include <functional>
#include <string_view>

#include "engine/core/service_slot.h"

namespace engine {

enum class RewardedResult { Finished, Skipped, Failed };

const char* to_string(RewardedResult result);

// Runs on the main loop, exactly once per show(). What it captures must still be alive then: an owner
// that may be destroyed first captures a handle, not a raw pointer.
using RewardedCallback = std::function<void(RewardedResult)>;

class RewardedAds {
public:
    virtual ~RewardedAds() = default;

    // Once at start-up, with the network's game identifier; test mode asks the network for test videos.
    virtual void initialise(std::string_view game_id, bool test_mode) = 0;
    // Whether a video for the placement can be shown now.
    virtual bool is_ready(std::string_view placement) const = 0;
    // Shows the placement's video. A placement that is not ready reports Failed.
    virtual void show(std::string_view placement, RewardedCallback on_result) = 0;
};

// The client the game uses. Until the app sets one, a client with no network: never ready, and a show
// reports Failed at once.
ServiceSlot<RewardedAds>& rewarded_ads_slot();
inline RewardedAds& rewarded_ads() { return rewarded_ads_slot().get(); }
// Not owned: the client must outlive its use. nullptr goes back to the client with no network.
inline void set_rewarded_ads(RewardedAds* ads) { rewarded_ads_slot().set(ads); }
// Sets a client for one scope (a test) and puts the previous one back.
using ScopedRewardedAds = ScopedService<RewardedAds, rewarded_ads_slot>;

}  // namespace engine
