// Presentation times: GLX_OML_sync_control's UST of the latest completed swap where the X display has it.
#include "engine/desktop/presentation_clock.h"

#include <GL/glx.h>
#include <SDL2/SDL.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>

#include "engine/core/log.h"

namespace engine {
namespace {

using WaitForSbc = Bool (*)(Display*, GLXDrawable, int64_t, int64_t*, int64_t*, int64_t*);

bool has_extension(const char* list, const char* name) {
    if (!list) return false;
    const std::size_t n = std::strlen(name);
    for (const char* p = std::strstr(list, name); p; p = std::strstr(p + n, name))
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    return false;
}

}  // namespace

void PresentationClock::open() {
    const char* video = SDL_GetCurrentVideoDriver();
    if (video && std::strcmp(video, "x11") == 0) {
        Display* display = glXGetCurrentDisplay();
        const GLXDrawable drawable = glXGetCurrentDrawable();
        if (display && drawable &&
            has_extension(glXQueryExtensionsString(display, DefaultScreen(display)), "GLX_OML_sync_control")) {
            m_wait_for_sbc = reinterpret_cast<void*>(
                glXGetProcAddress(reinterpret_cast<const GLubyte*>("glXWaitForSbcOML")));
            if (m_wait_for_sbc) {
                m_display = display;
                m_drawable = drawable;
                m_source = "GLX_OML_sync_control";
            }
        }
    }
    // GLX_INTEL_swap_event and EGL's presentation-time extensions are not read: where the display offers
    // none of these, a frame counts as shown when its swap returns.
    log::info("Desktop: frame presentation times from " + m_source);
}

double PresentationClock::presented(double swap_start, double returned) {
    if (!m_wait_for_sbc) return returned;
    int64_t ust = 0, msc = 0, sbc = 0;
    // Target 0: the latest swap, which has just been queued; this returns once it completed.
    const bool ok = reinterpret_cast<WaitForSbc>(m_wait_for_sbc)(static_cast<Display*>(m_display),
                                                                  static_cast<GLXDrawable>(m_drawable), 0, &ust, &msc,
                                                                  &sbc) != 0;
    // UST is the system's monotonic clock in microseconds on Mesa; anything else is not ours to compare.
    const double seconds = static_cast<double>(ust) * 1e-6;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const double mono = static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
    if (ok && ust > 0 && seconds >= swap_start - 0.1 && seconds <= mono + 0.001) return seconds;
    if (!m_warned) {
        log::warning("Desktop: GLX_OML_sync_control gave no usable time; frames count as shown when the swap returns");
        m_warned = true;
    }
    m_wait_for_sbc = nullptr;
    m_source = "swap return";
    return returned;
}

}  // namespace engine
