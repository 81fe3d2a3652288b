// Events of the services controls: subscribers added and removed from any thread, raised by their owner.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/io/log.h"

namespace SDK {

// The empty base of event arguments; events with nothing to tell pass EventArgs::Empty.
struct EventArgs {
    static const EventArgs Empty;
};

inline const EventArgs EventArgs::Empty{};

// An event of (sender, argument). Only Sender raises it. Raising runs the subscribers synchronously on the
// raising thread, which for the services controls is whatever thread the Java side called on.
template <class Sender, class Arg>
class Event {
public:
    using Handler = std::function<void(Sender& sender, const Arg& args)>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    // Safe from any thread, also while the event is being raised. Returns the id that remove() takes.
    int add(Handler handler) {
        std::lock_guard lock(m_mutex);
        auto next = std::make_shared<std::vector<Subscriber>>(*m_subscribers);
        int id = m_next_id++;
        next->push_back(Subscriber{id, std::move(handler)});
        m_subscribers = std::move(next);
        return id;
    }

    // Safe from any thread; an unknown id does nothing.
    void remove(int id) {
        std::lock_guard lock(m_mutex);
        auto next = std::make_shared<std::vector<Subscriber>>(*m_subscribers);
        std::erase_if(*next, [id](const Subscriber& s) { return s.id == id; });
        m_subscribers = std::move(next);
    }

private:
    friend Sender;

    // Subscribers run in the order they were added, outside the lock, from a snapshot: one added or
    // removed meanwhile counts from the next raise. A subscriber that throws is logged and the rest still run.
    void raise(Sender& sender, const Arg& args) const {
        std::shared_ptr<const std::vector<Subscriber>> snapshot;
        {
            std::lock_guard lock(m_mutex);
            snapshot = m_subscribers;
        }
        for (const Subscriber& subscriber : *snapshot) {
            try {
                subscriber.handler(sender, args);
            } catch (const std::exception& e) {
                engine::log::error(std::string("Event subscriber threw: ") + e.what());
            }
        }
    }

    struct Subscriber {
        int id;
        Handler handler;
    };

    mutable std::mutex m_mutex;
    std::shared_ptr<const std::vector<Subscriber>> m_subscribers = std::make_shared<const std::vector<Subscriber>>();
    int m_next_id = 1;
};

}  // namespace SDK
