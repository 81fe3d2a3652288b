// Wires the game to a backend: the data folder, the prefs store, the services clients, the scenes.
#pragma once

#include <memory>

#include "app/app_options.h"

namespace engine {
class World;
class Prefs;
}  // namespace engine

class GameApp {
public:
    explicit GameApp(const AppOptions& options);
    ~GameApp();

    // Registers the scenes and starts the first one in `world`.
    void start(engine::World& world);
    // The app is going away: the world raises "app quits" (the record is saved) and the prefs are flushed.
    // False when the final save failed (already reported in one error line).
    bool quit(engine::World& world);
    // Writes what is not saved yet (after the backend has raised "app quits" itself); false when that fails.
    bool flush();

private:
    AppOptions m_options;
    std::unique_ptr<engine::Prefs> m_prefs;
};
