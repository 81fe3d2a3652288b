// A thread that runs posted calls after a delay: the simulated services library's own thread.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

class CallbackThread {
public:
    CallbackThread();
    // Runs nothing more: calls still waiting are dropped, one in progress is finished first.
    ~CallbackThread();
    CallbackThread(const CallbackThread&) = delete;
    CallbackThread& operator=(const CallbackThread&) = delete;

    // Runs `fn` on this thread once `delay` has passed (calls due at the same moment run in posting order).
    void post(std::chrono::steady_clock::duration delay, std::function<void()> fn);
    // Blocks until no call is waiting or running (tests).
    void wait_idle();

private:
    struct Item {
        std::chrono::steady_clock::time_point due;
        unsigned long long order;
        std::function<void()> fn;
    };
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::vector<Item> m_items;
    unsigned long long m_next_order = 0;
    bool m_running_one = false;
    // Posted and not yet finished (or dropped); changed under m_mutex, read without it by wait_idle().
    std::atomic<std::size_t> m_outstanding{0};
    bool m_stop = false;
    std::thread m_thread;
};

}  // namespace engine
