// The week of local notifications a launch plans.
#include "shell/notification_schedule.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace {

// Plans a launch's notifications from a fixed table. The hour of now_ms selects the rows that
// apply, and each row's offset in days is added to 08:00 today to give a target, from which the
// delay in seconds follows. All times are milliseconds since local midnight, so tomorrow's targets
// simply exceed one day.
constexpr std::int64_t k_ms_per_hour = 3'600'000;
constexpr std::int64_t k_ms_per_day = 86'400'000;
constexpr std::int64_t k_base_ms = 8 * k_ms_per_hour;

enum class When { Morning, BeforeThree, Always };

struct Row {
    When when;
    float days;  // single precision on purpose: 0.167f is 0.16699999570846558, the target 12:00:28.8
    const char* callBack;
    const char* text;
};

// Two rows share order 2: the morning text and the midday one (which ends in a blank).
const Row k_rows[] = {
    {When::Morning, 0.167f, "d1", "Thank you for download my game. Do you want to play game now?"},
    {When::Morning, 0.5f, "d1-1", "Start game to get reward now !"},
    {When::BeforeThree, 0.5f, "d1-1", "Hey! It's time for relax. "},
    {When::Always, 1.0f, "d1", "Now you can get back to finish mission."},
    {When::Always, 7.0f / 6.0f, "d1-1", "Go get your daily reward !"},
    {When::Always, 1.5f, "d1-2", "Ready to return for an adventure ?"},
    {When::Always, 2.0f, "d2", "Don't forget to get your Reward from Gift Box. It has so much benefit for you!"},
    {When::Always, 3.0f, "d3", "Don't forget to relax your mind"},
    {When::Always, 5.0f, "d5", "Hey! It's time for relax."},
    {When::Always, 7.0f, "d7", "Thank you for download my game.Do you want to play game now?"},
};

// The hour is already truncated, so 08:59 still counts as Morning, 14:59 as BeforeThree, and from
// 15:00 only the Always rows remain.
bool applies(When when, std::int64_t hour) {
    switch (when) {
        case When::Morning: return hour <= 8;
        case When::BeforeThree: return hour >= 9 && hour <= 14;
        case When::Always: return true;
    }
    return false;
}

}  // namespace

std::int64_t system_local_ms_of_day() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    // std::tm stops at whole seconds, so the milliseconds come from the clock itself.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    return (static_cast<std::int64_t>(local.tm_hour) * 3600 + local.tm_min * 60 + local.tm_sec) * 1000 + ms;
}

std::vector<PlannedPush> plan_notifications(std::int64_t now_ms) {
    const std::int64_t hour = now_ms / k_ms_per_hour;
    std::vector<PlannedPush> plan;
    for (const Row& row : k_rows) {
        if (!applies(row.when, hour)) continue;
        const std::int64_t offset = std::llround(static_cast<double>(row.days) * static_cast<double>(k_ms_per_day));
        const std::int64_t target = k_base_ms + offset;
        // At 10:00 now_ms is 36,000,000; the 0.5 row's target is 28,800,000 + 43,200,000 =
        // 72,000,000 (20:00), a delay of 36,000 seconds. No delay is negative for a time within
        // the day, as each row's hours end before its target.
        plan.push_back({row.text, row.callBack, static_cast<int>((target - now_ms) / 1000)});
    }
    return plan;
}
