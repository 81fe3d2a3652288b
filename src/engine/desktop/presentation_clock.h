// When a swapped frame reached the screen, as the platform reports it where it does (GLX_OML_sync_control:
// the system time of the swap's completion), else the moment the swap returned.
#pragma once

#include <string>

namespace engine {

class PresentationClock {
public:
    // With the window's GL context current: finds what the display offers. Logs which source is used.
    void open();
    // After a swap that began at `swap_start` and returned at `returned` (steady seconds): when that frame
    // reached the screen, on the same clock.
    double presented(double swap_start, double returned);
    // "GLX_OML_sync_control" or "swap return".
    const std::string& source() const { return m_source; }

private:
    std::string m_source = "swap return";
    void* m_display = nullptr;
    unsigned long m_drawable = 0;
    void* m_wait_for_sbc = nullptr;  // glXWaitForSbcOML
    bool m_warned = false;
};

}  // namespace engine
