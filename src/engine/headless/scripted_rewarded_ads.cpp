// Headless rewarded-video client with scripted readiness and results.
#include "engine/headless/scripted_rewarded_ads.h"

#include <exception>

#include "engine/core/log.h"

namespace engine {

ScriptedRewardedAds::ScriptedRewardedAds(RewardedDelivery delivery) : m_delivery(delivery) {}

void ScriptedRewardedAds::initialise(std::string_view game_id, bool test_mode) {
    m_game_id = std::string(game_id);
    m_test_mode = test_mode;
    m_initialised = true;
}

bool ScriptedRewardedAds::is_ready(std::string_view placement) const {
    auto it = m_ready.find(placement);
    return it != m_ready.end() && it->second;
}

void ScriptedRewardedAds::show(std::string_view placement, RewardedCallback on_result) {
    m_shown.emplace_back(placement);
    RewardedResult result = RewardedResult::Failed;
    if (is_ready(placement)) {
        result = RewardedResult::Finished;
        if (!m_script.empty()) {
            result = m_script.front();
            m_script.pop_front();
        }
    }
    Pending pending{result, std::move(on_result)};
    if (m_delivery == RewardedDelivery::Immediate) {
        deliver(pending);
    } else {
        m_pending.push_back(std::move(pending));
    }
}

int ScriptedRewardedAds::pump() {
    // Called every frame: nothing waiting costs nothing (an empty deque still allocates its map).
    if (m_pending.empty()) return 0;
    // Taken out first so that a callback that shows again lands in the next pump, not this one.
    std::deque<Pending> due;
    due.swap(m_pending);
    for (Pending& pending : due) deliver(pending);
    return static_cast<int>(due.size());
}

void ScriptedRewardedAds::set_ready(std::string placement, bool ready) { m_ready[std::move(placement)] = ready; }

void ScriptedRewardedAds::queue_result(RewardedResult result) { m_script.push_back(result); }

void ScriptedRewardedAds::deliver(Pending& pending) {
    if (!pending.on_result) return;
    try {
        pending.on_result(pending.result);
    } catch (const std::exception& e) {
        log::error(std::string("Rewarded video result handler threw: ") + e.what());
    }
}

}  // namespace engine
