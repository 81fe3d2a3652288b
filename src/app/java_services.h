// The services library behind the Java bridge in this run: our Java side in the real Java VM, when it starts.
#pragma once

#include <memory>

#include "app/app_options.h"

class GameApp;

namespace engine {
class AdCards;
class JavaBridge;
class World;
}  // namespace engine

class JavaServices {
public:
    // Starts the VM with our Java side and makes its bridge the game's, unless `options` chose the
    // simulated library. With the default choice nothing waits for the VM here: the frame-start hook of
    // show_ads_in joins it (headless at the second frame, in the window at the first frame after it is up)
    // and the work handed over meanwhile runs then. The library behaves as `app` sets up the simulated one (ads on or off, silent,
    // texts, the schedule file); `instant`: without delays, each frame waiting for the library's thread
    // (headless). nullptr when the run goes without it (a build or a machine without a JDK, a missing jar):
    // the log says which library the run uses (`fallback` names the other one) and why.
    static std::unique_ptr<JavaServices> start(const AppOptions& options, const GameApp& app, const char* fallback,
                                               bool instant);
    // Begins starting the Java VM on a thread of its own when `options` will want it (start() then waits for
    // it, or with the default choice hands the library's work over until it is up: see when_java_bridge_ready),
    // so that it starts while the record loads.
    static void start_early(const AppOptions& options);
    // Drops the services controls made on its bridge and puts back the bridge that was there before.
    ~JavaServices();
    JavaServices(const JavaServices&) = delete;
    JavaServices& operator=(const JavaServices&) = delete;

    engine::JavaBridge& bridge();
    // The library's ads show as full-screen cards in `world`, which must outlive this, and the library
    // keeps time with its frames; without it ads close at once.
    void show_ads_in(engine::World& world);
    // The cards (null before show_ads_in), for the walk past the splash and tests.
    engine::AdCards* cards();
    // Whether the VM turned out not to start when this joined it (the default choice): the library that was
    // there before answers instead, with its own cards.
    bool fell_back() const;

    struct Impl;

private:
    explicit JavaServices(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};
