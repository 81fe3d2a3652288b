// The tie between a Java interface proxy and the game-side listener it forwards to, cut when the listener goes.
#pragma once

#include <mutex>

namespace SDK::Android {

// The services library may keep a proxy, and call it from its own thread, after the control that was
// listening is gone (a scene with its control unloaded). The client cuts the link as it is destroyed;
// from then on the proxy's calls go nowhere instead of to freed memory.
template <class Listener>
class ListenerLink {
public:
    explicit ListenerLink(Listener& listener) : m_listener(&listener) {}
    ListenerLink(const ListenerLink&) = delete;
    ListenerLink& operator=(const ListenerLink&) = delete;

    // Runs fn(listener) on the calling thread unless the link is cut; returns whether it ran.
    template <class Fn>
    bool forward(Fn&& fn) {
        std::lock_guard lock(m_mutex);
        if (!m_listener) return false;
        fn(*m_listener);
        return true;
    }

    // After this returns nothing reaches the listener. A call in flight on another thread is waited for;
    // recursive so that a listener destroyed from inside its own callback does not deadlock. Hence a
    // callback must never block waiting for the main loop.
    void cut() {
        std::lock_guard lock(m_mutex);
        m_listener = nullptr;
    }

private:
    std::recursive_mutex m_mutex;
    Listener* m_listener;
};

}  // namespace SDK::Android
