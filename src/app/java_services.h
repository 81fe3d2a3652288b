// The services library behind the Java bridge in this run: our Java side in the real Java VM, when it starts.
#pragma once

#include <memory>

#include "app/app_options.h"

namespace engine {
class JavaBridge;
class World;
}  // namespace engine

class JavaServices {
public:
    // Starts the VM with our Java side and makes its bridge the game's, unless `options` chose the
    // simulated library. nullptr when the run goes without it (a build or a machine without a JDK, a
    // missing jar): the log says which library the run uses (`fallback` names the other one) and why.
    static std::unique_ptr<JavaServices> start(const AppOptions& options, const char* fallback);
    // Puts back the bridge that was there before.
    ~JavaServices();
    JavaServices(const JavaServices&) = delete;
    JavaServices& operator=(const JavaServices&) = delete;

    engine::JavaBridge& bridge();
    // The library's interstitials show as the window's full-screen card in `world`, which must outlive
    // this; without a display they close at once. Desktop builds only.
    void show_ads_in(engine::World& world);
    // Whether an ad card of the library is on screen, and closing it as the player would (tests).
    bool showing_ad() const;
    void close_ad();

    struct Impl;

private:
    explicit JavaServices(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};
