// Weak handles to scene objects and components: they resolve to null once the target is destroyed.
#pragma once

#include <memory>

namespace engine {

// Shared by a target and every handle to it; the target clears it when it is destroyed.
struct AliveFlag {
    bool alive = true;
};

// Base of everything a handle may point at. Copies get a flag of their own.
class Tracked {
public:
    Tracked() : m_alive(std::make_shared<AliveFlag>()) {}
    Tracked(const Tracked&) : m_alive(std::make_shared<AliveFlag>()) {}
    Tracked& operator=(const Tracked&) { return *this; }
    virtual ~Tracked() { m_alive->alive = false; }

    const std::shared_ptr<AliveFlag>& alive_flag() const { return m_alive; }

protected:
    void mark_dead() { m_alive->alive = false; }

private:
    std::shared_ptr<AliveFlag> m_alive;
};

template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* target) : m_ptr(target), m_flag(target ? target->alive_flag() : nullptr) {}

    // Null once the target has been destroyed; World::destroy defers that to the end of the frame.
    T* get() const { return (m_flag && m_flag->alive) ? m_ptr : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Handle& other) const { return get() == other.get(); }

private:
    T* m_ptr = nullptr;
    std::shared_ptr<AliveFlag> m_flag;
};

}  // namespace engine
