// The simulated ad network and services library of a backend with a real frame loop (the window, the page):
// installed as the app's rewarded-video client and Java bridge while they live, their results handed to the
// main loop at the start of every frame.
#pragma once

#include "engine/simulated/simulated_ads.h"

namespace engine {

class World;

class SimulatedServicesHost {
public:
    // `ads_enabled` false: every video is "not ready" and every interstitial fails to load (it overrides
    // services.ads_enabled).
    SimulatedServicesHost(World& world, bool ads_enabled, SimulatedServicesConfig services);
    // Uninstalls them where they are still the installed ones.
    ~SimulatedServicesHost();
    SimulatedServicesHost(const SimulatedServicesHost&) = delete;
    SimulatedServicesHost& operator=(const SimulatedServicesHost&) = delete;

    SimulatedRewardedAds& rewarded() { return m_rewarded; }
    SimulatedServices& services() { return m_services; }

private:
    static SimulatedServicesConfig with_ads(SimulatedServicesConfig c, bool ads_enabled) {
        c.ads_enabled = ads_enabled;
        return c;
    }
    World& m_world;
    SimulatedRewardedAds m_rewarded;
    SimulatedServices m_services;
    int m_hook = 0;
};

}  // namespace engine
