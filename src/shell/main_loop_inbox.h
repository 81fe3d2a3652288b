// Work handed from the services library's thread to the main loop: posted from any thread, run by its owner.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

// Held by std::shared_ptr: a subscriber on the services thread keeps the inbox alive, so a post after its
// owner is gone lands in an inbox nobody drains instead of in freed memory.
class MainLoopInbox {
public:
    static std::shared_ptr<MainLoopInbox> make() { return std::make_shared<MainLoopInbox>(); }

    // Any thread.
    void post(std::function<void()> work) {
        std::lock_guard lock(m_mutex);
        m_work.push_back(std::move(work));
    }

    // Main loop: runs what was posted before the call, in posting order. Work posted meanwhile waits for
    // the next drain.
    void drain() {
        std::vector<std::function<void()>> due;
        {
            std::lock_guard lock(m_mutex);
            due.swap(m_work);
        }
        for (auto& work : due) work();
    }

private:
    std::mutex m_mutex;
    std::vector<std::function<void()>> m_work;
};
