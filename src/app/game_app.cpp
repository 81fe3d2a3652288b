// App wiring shared by the headless and the desktop runs.
#include "app/game_app.h"

#include "data/database.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/io/log.h"
#include "engine/io/prefs.h"
#include "engine/platform/paths.h"
#include "scenes/scenes.h"
#include "sdk/sdk_settings.h"

GameApp::GameApp(const AppOptions& options) : m_options(options) {
    if (options.data_dir) engine::set_data_dir(*options.data_dir);
    m_prefs = std::make_unique<engine::Prefs>(engine::data_dir());
    engine::set_prefs(m_prefs.get());
    // No Java side on this machine: the services speak through the logging-only clients unless a backend
    // installs a bridge of its own (the desktop's simulated services library).
    SDK::settings().client_kind = SDK::ClientKind::Logging;
}

GameApp::~GameApp() {
    engine::set_prefs(nullptr);
}

void GameApp::start(engine::World& world) {
    register_scenes(world);
    // The data holder exists before any menu or game object reads the record.
    engine::SceneObject* holder = world.create_object("database");
    holder->add_component<database>();
    if (database::Instance) database::Instance->dataConfig.lastSongPlay = m_options.song;
    world.load_scene_now(k_gameplay_scene);
}

bool GameApp::quit(engine::World& world) {
    world.app_quits();
    return flush();
}

bool GameApp::flush() { return m_prefs->save(); }
