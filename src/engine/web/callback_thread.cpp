// The simulated services library's "thread" in the page: the browser's own timers, on the main loop (the page
// runs no threads). Calls still waiting when it goes are dropped.
#include "engine/simulated/callback_thread.h"

#include <emscripten/eventloop.h>

#include <exception>
#include <map>
#include <memory>

#include "engine/core/log.h"

namespace engine {
namespace {

struct Waiting {
    std::shared_ptr<bool> alive;
    std::function<void()> fn;
};

void run_waiting(void* user) {
    std::unique_ptr<Waiting> call(static_cast<Waiting*>(user));
    if (!*call->alive) return;
    try {
        call->fn();
    } catch (const std::exception& e) {
        log::error(std::string("Services (simulated): a callback failed: ") + e.what());
    }
}

// Lives as long as its CallbackThread; the timers of a gone one find it false.
std::map<const CallbackThread*, std::shared_ptr<bool>>& alive_flags() {
    static std::map<const CallbackThread*, std::shared_ptr<bool>> flags;
    return flags;
}

}  // namespace

CallbackThread::CallbackThread() { alive_flags()[this] = std::make_shared<bool>(true); }

CallbackThread::~CallbackThread() {
    *alive_flags()[this] = false;
    alive_flags().erase(this);
}

void CallbackThread::post(std::chrono::steady_clock::duration delay, std::function<void()> fn) {
    const double ms = std::chrono::duration<double, std::milli>(delay).count();
    emscripten_set_timeout(run_waiting, ms, new Waiting{alive_flags()[this], std::move(fn)});
}

void CallbackThread::wait_idle() {}

void CallbackThread::run() {}

}  // namespace engine
