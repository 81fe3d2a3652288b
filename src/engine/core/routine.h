// Timed routines as C++20 coroutines: wait seconds of game time, one frame, or until a condition holds.
#pragma once

#include <coroutine>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

namespace engine {

// What a suspended routine waits for. The world's scheduler checks it once per frame.
struct RoutineWait {
    enum class Kind { None, Seconds, Frame, Until };
    Kind kind = Kind::None;
    double until_time = 0.0;      // game time, for Seconds
    long long after_frame = 0;    // frame count, for Frame
    std::function<bool()> until;  // for Until
};

// The return type of a routine. Take parameters by value: references dangle across a wait.
class Routine {
public:
    struct promise_type {
        RoutineWait wait;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        // Routine frames come from lists of freed frames of the same size, so a routine started every landing
        // allocates only the first few times.
        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size) noexcept;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : m_handle(h) {}
    Routine(Routine&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            reset();
            m_handle = std::exchange(other.m_handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    Handle release() { return std::exchange(m_handle, {}); }
    bool valid() const { return static_cast<bool>(m_handle); }

private:
    void reset() {
        if (m_handle) m_handle.destroy();
        m_handle = {};
    }
    Handle m_handle;
};

namespace detail {
double current_game_time();
long long current_frame();
}  // namespace detail

struct WaitAwaiter {
    RoutineWait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) { h.promise().wait = std::move(wait); }
    void await_resume() const noexcept {}
};

// Resumes in the first frame whose game time has reached now + seconds (scaled by the game-time scale).
inline WaitAwaiter wait_seconds(float seconds) {
    RoutineWait w;
    w.kind = RoutineWait::Kind::Seconds;
    w.until_time = detail::current_game_time() + static_cast<double>(seconds);
    return {std::move(w)};
}

// Resumes in the next frame.
inline WaitAwaiter wait_frame() {
    RoutineWait w;
    w.kind = RoutineWait::Kind::Frame;
    w.after_frame = detail::current_frame();
    return {std::move(w)};
}

// Resumes in the first frame in which condition() is true (checked once per frame, on the main loop).
inline WaitAwaiter wait_until(std::function<bool()> condition) {
    RoutineWait w;
    w.kind = RoutineWait::Kind::Until;
    w.until = std::move(condition);
    return {std::move(w)};
}

// Resumes once a load (anything with is_done()) has finished; the request is kept alive until then.
template <class Request>
WaitAwaiter wait_load(std::shared_ptr<Request> request) {
    return wait_until([request] { return request->is_done(); });
}

}  // namespace engine
