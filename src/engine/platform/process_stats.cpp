/*
 * Works out the process's age from procfs and the boot clock, and its peak memory from getrusage,
 * afresh on each call with no shared state.
 */
#include "engine/platform/process_stats.h"

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace engine {

std::optional<double> ms_since_process_start() {
    std::ifstream in("/proc/self/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name (field 2) may hold spaces and parentheses: count fields after its last ')'.
    std::size_t close = stat.rfind(')');
    // An unreadable file leaves the string empty, so it ends here too.
    if (close == std::string::npos) return std::nullopt;
    std::istringstream fields(stat.substr(close + 1));
    std::string field;
    // The first field after the name is number 3; number 22 is the start time in ticks since boot.
    for (int i = 3; i <= 22 && fields >> field; ++i) {
        if (i < 22) continue;
        long ticks_per_second = sysconf(_SC_CLK_TCK);
        timespec now{};
        if (ticks_per_second <= 0 || clock_gettime(CLOCK_BOOTTIME, &now) != 0) return std::nullopt;
        // At 100 ticks per second, a field of 12345 gives 123450 ms.
        double started_ms = std::stod(field) * 1000.0 / static_cast<double>(ticks_per_second);
        return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6 - started_ms;
    }
    return std::nullopt;
}

double peak_rss_mb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kB on Linux
}

}  // namespace engine
