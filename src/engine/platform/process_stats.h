// Figures of this process as the kernel keeps them: how long ago it was started (exec) and its peak memory.
#pragma once

#include <optional>

namespace engine {

// Milliseconds since the kernel started this process (its start time in /proc/self/stat, in clock ticks of
// 10 ms, against the boot clock), so start-up before main() counts too. nullopt where there is no /proc.
std::optional<double> ms_since_process_start();

// The peak resident memory of this process so far, in MB (2^20 bytes).
double peak_rss_mb();

}  // namespace engine
