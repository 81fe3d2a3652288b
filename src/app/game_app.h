// Wires the game to a backend: the data folder, the prefs store, the services settings and clients, the scenes.
#pragma once

#include <future>
#include <memory>

#include "app/app_options.h"
#include "engine/simulated/simulated_ads.h"

namespace engine {
class World;
class Prefs;
}  // namespace engine

class GameApp {
public:
    // Reads the services settings file; a faulty one is one error line naming the key, and the services then
    // speak through the logging-only clients with the built-in placeholders.
    explicit GameApp(const AppOptions& options);
    ~GameApp();

    // Registers the scenes and starts the first one, the splash, in `world`.
    void start(engine::World& world);
    // The app is going away: the world raises "app quits" (the record is saved) and the prefs are flushed.
    // False when the final save failed (already reported in one error line).
    bool quit(engine::World& world);
    // Writes what is not saved yet (after the backend has raised "app quits" itself); false when that fails.
    bool flush();

    // The simulated services library and notification plugin as this app's settings and options want them.
    // `instant`: answers without delay (the headless run, whose frames wait for them).
    engine::SimulatedServicesConfig simulated_services_config(bool instant) const;
    // Whether the settings file was read without a fault.
    bool settings_ok() const { return m_settings_ok; }

private:
    AppOptions m_options;
    std::unique_ptr<engine::Prefs> m_prefs;
    bool m_settings_ok = false;
    std::future<void> m_pictures;  // the menu's drawn pictures, drawn while the splash shows
};

// The simulated services library of a headless run: the world's Java bridge while it lives, answering
// without delay; each frame starts by running what it handed the main loop and waiting for its thread.
class HeadlessServices {
public:
    HeadlessServices(engine::World& world, const GameApp& app);
    ~HeadlessServices();
    HeadlessServices(const HeadlessServices&) = delete;
    HeadlessServices& operator=(const HeadlessServices&) = delete;

    engine::SimulatedServices& library() { return m_services; }

private:
    engine::World& m_world;
    engine::SimulatedServices m_services;
    engine::ScopedJavaBridge m_bridge;
    int m_hook = 0;
};
