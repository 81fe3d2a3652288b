// The delayed-call thread.
#include "engine/simulated/callback_thread.h"

#include <algorithm>
#include <exception>

#include "engine/core/log.h"

namespace engine {

CallbackThread::CallbackThread() : m_thread([this] { run(); }) {}

CallbackThread::~CallbackThread() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
        m_outstanding.fetch_sub(m_items.size(), std::memory_order_release);
        m_items.clear();
    }
    m_wake.notify_all();
    m_thread.join();
}

void CallbackThread::post(std::chrono::steady_clock::duration delay, std::function<void()> fn) {
    {
        std::lock_guard lock(m_mutex);
        m_items.push_back({std::chrono::steady_clock::now() + delay, m_next_order++, std::move(fn)});
        m_outstanding.fetch_add(1, std::memory_order_relaxed);
    }
    m_wake.notify_all();
}

void CallbackThread::wait_idle() {
    // Most frames post nothing: then it is idle already, and what the last callback did is seen (acquire).
    if (m_outstanding.load(std::memory_order_acquire) == 0) return;
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [&] { return m_stop || (m_items.empty() && !m_running_one); });
}

void CallbackThread::run() {
    std::unique_lock lock(m_mutex);
    while (!m_stop) {
        if (m_items.empty()) {
            m_idle.notify_all();
            m_wake.wait(lock);
            continue;
        }
        auto next = std::min_element(m_items.begin(), m_items.end(), [](const Item& a, const Item& b) {
            return a.due != b.due ? a.due < b.due : a.order < b.order;
        });
        if (std::chrono::steady_clock::now() < next->due) {
            // A copy: the wait lets go of the lock, and a post may then move the items (and `next`) elsewhere.
            const auto due = next->due;
            m_wake.wait_until(lock, due);
            continue;
        }
        std::function<void()> fn = std::move(next->fn);
        m_items.erase(next);
        m_running_one = true;
        lock.unlock();
        try {
            fn();
        } catch (const std::exception& e) {
            log::error(std::string("Services (simulated): a callback failed: ") + e.what());
        } catch (...) {
            log::error("Services (simulated): a callback failed");
        }
        lock.lock();
        m_running_one = false;
        m_outstanding.fetch_sub(1, std::memory_order_release);
    }
    m_idle.notify_all();
}

}  // namespace engine
