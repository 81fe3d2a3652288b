// One kind of slot for the process-wide services (prefs, rewarded ads, the Java bridge, the asset loader):
// the app sets the service, a stand-in answers until it does, and a test overrides it for one scope.
#pragma once

#include <atomic>

namespace engine {

// Holds a service it does not own. Atomic, because service callbacks may read it from their own thread while
// the app sets it.
template <class T>
class ServiceSlot {
public:
    // `stand_in` answers while no service is set (a store in memory, a client without a network, ...).
    explicit ServiceSlot(T& (*stand_in)()) : m_stand_in(stand_in) {}
    ServiceSlot(const ServiceSlot&) = delete;
    ServiceSlot& operator=(const ServiceSlot&) = delete;

    T& get() const {
        T* service = m_service.load();
        return service ? *service : m_stand_in();
    }
    // The service must outlive its use; nullptr goes back to the stand-in.
    void set(T* service) { m_service.store(service); }
    T* exchange(T* service) { return m_service.exchange(service); }
    bool is_set() const { return m_service.load() != nullptr; }

private:
    std::atomic<T*> m_service{nullptr};
    T& (*m_stand_in)();
};

// Sets the service of `Slot()` for one scope (a test) and puts the previous one back.
template <class T, ServiceSlot<T>& (*Slot)()>
class ScopedService {
public:
    explicit ScopedService(T& service) : m_previous(Slot().exchange(&service)) {}
    ~ScopedService() { Slot().set(m_previous); }
    ScopedService(const ScopedService&) = delete;
    ScopedService& operator=(const ScopedService&) = delete;

private:
    T* m_previous;
};

}  // namespace engine
