// Runs game code from an engine call site so that an exception becomes one log line instead of leaving the frame.
#pragma once

#include <exception>
#include <string>

#include "engine/core/log.h"

namespace engine::detail {

// `what` names the call site in the log line ("on_update", "tween completion", ...).
template <class F>
void guarded(const char* what, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        log::error(std::string("Crash : ") + e.what() + " (in " + what + ")");
    } catch (...) {
        log::error(std::string("Crash : unknown error (in ") + what + ")");
    }
}

}  // namespace engine::detail
