// Headless rewarded-video client: scripted readiness and results, delivered at once or on the next pump().
#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "engine/platform/rewarded_ads.h"

namespace engine {

// When a shown video's result reaches its callback.
enum class RewardedDelivery {
    Immediate,  // inside show(), before it returns
    OnPump,     // at the next pump(), which the headless frame loop calls once per frame
};

// Main loop only. Placements are not ready until set_ready(); each show of a ready placement takes the
// next scripted result (Finished once the script is empty); a show of a placement that is not ready
// reports Failed and leaves the script alone.
class ScriptedRewardedAds final : public RewardedAds {
public:
    explicit ScriptedRewardedAds(RewardedDelivery delivery = RewardedDelivery::OnPump);

    void initialise(std::string_view game_id, bool test_mode) override;
    bool is_ready(std::string_view placement) const override;
    void show(std::string_view placement, RewardedCallback on_result) override;

    // Delivers every result that was waiting when it was called, in show order. A show made by one of
    // those callbacks waits for the next pump. Returns how many were delivered.
    int pump();

    void set_delivery(RewardedDelivery delivery) { m_delivery = delivery; }
    void set_ready(std::string placement, bool ready);
    void queue_result(RewardedResult result);

    bool initialised() const { return m_initialised; }
    const std::string& game_id() const { return m_game_id; }
    bool test_mode() const { return m_test_mode; }
    // Every show() call's placement, oldest first, ready or not.
    const std::vector<std::string>& shown() const { return m_shown; }
    std::size_t pending() const { return m_pending.size(); }

private:
    struct Pending {
        RewardedResult result;
        RewardedCallback on_result;
    };
    void deliver(Pending& pending);

    RewardedDelivery m_delivery;
    std::map<std::string, bool, std::less<>> m_ready;
    std::deque<RewardedResult> m_script;
    std::deque<Pending> m_pending;
    std::vector<std::string> m_shown;
    std::string m_game_id;
    bool m_test_mode = false;
    bool m_initialised = false;
};

}  // namespace engine
