// Installing the simulated services for a frame loop.
#include "engine/simulated/services_host.h"

#include "engine/core/world.h"
#include "engine/platform/java_bridge.h"
#include "engine/platform/rewarded_ads.h"

namespace engine {

SimulatedServicesHost::SimulatedServicesHost(World& world, bool ads_enabled, SimulatedServicesConfig services)
    : m_world(world), m_rewarded(world, ads_enabled), m_services(world, with_ads(std::move(services), ads_enabled)) {
    // The host hands out the addresses of its own members, so it cannot be copied and must
    // withdraw them before it dies.
    set_rewarded_ads(&m_rewarded);
    set_java_bridge(&m_services);
    m_hook = m_world.add_frame_start_hook([this] {
        m_rewarded.pump();
        m_services.pump();
    });
}

SimulatedServicesHost::~SimulatedServicesHost() {
    // The hook captures this, so it goes before the members it pumps are destroyed.
    m_world.remove_frame_start_hook(m_hook);
    // A client installed later in place of this one stays installed.
    if (&rewarded_ads() == &m_rewarded) set_rewarded_ads(nullptr);
    if (&java_bridge() == &m_services) set_java_bridge(nullptr);
}

}  // namespace engine
