// The week of local notifications a launch plans, counted from 08:00 today, and the clock it reads.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The local wall-clock time of day, in milliseconds since local midnight (0 .. 86 399 999).
using LocalClock = std::function<std::int64_t()>;
// The system's local time of day.
std::int64_t system_local_ms_of_day();

struct PlannedPush {
    std::string text;
    std::string callBack;
    int timeDelay = 0;  // seconds from now
};

// The notifications of a launch at `now_ms` (local time of day), in order: nine before 09:00, eight from
// 09:00 to 14:59, seven from 15:00. Each target is today's 08:00 plus its offset in days (single precision,
// rounded to the millisecond); the delay is the target minus now in whole seconds, truncated.
std::vector<PlannedPush> plan_notifications(std::int64_t now_ms);
