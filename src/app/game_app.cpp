// App wiring shared by the headless and the desktop runs.
#include "app/game_app.h"

#include <fmt/format.h>

#include "data/database.h"
#include "engine/audio/audio_output.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/io/log.h"
#include "engine/io/prefs.h"
#include "engine/platform/paths.h"
#include "engine/render/sprite.h"
#include "menu/sync_settings.h"
#include "scenes/scenes.h"
#include "scenes/splash_scene.h"
#include "scenes/ui_kit.h"
#include "sdk/constant_sdk.h"
#include "sdk/sdk_settings.h"
#include "shell/my_notification.h"

GameApp::GameApp(const AppOptions& options) : m_options(options) {
    if (options.data_dir) engine::set_data_dir(*options.data_dir);
    m_prefs = std::make_unique<engine::Prefs>(engine::data_dir());
    engine::set_prefs(m_prefs.get());
    SDK::settings() = SDK::SdkSettings{};
    if (auto fault = SDK::load_settings(SDK::settings_file_path(), SDK::settings())) {
        engine::log::error(*fault + "; the services stay off");
    } else {
        m_settings_ok = true;
    }
    // No Java side on this machine: the services speak through the logging-only clients unless the run installs
    // a bridge of its own (the simulated services library) and says so.
    SDK::settings().client_kind = SDK::ClientKind::Logging;
}

GameApp::~GameApp() {
    // The controls hold clients of the bridge the run installed; they go with the app.
    ConstantSdk::reset();
    MyNotification::forget_handles();
    engine::set_prefs(nullptr);
}

void GameApp::start(engine::World& world) {
    // The menu's pictures are drawn pixel by pixel (about a third of a headless run's instructions): a
    // thread draws them while the splash shows, and the menu takes them ready. The page runs no threads: there
    // the menu draws them when it first needs them.
#if !defined(__EMSCRIPTEN__)
    if (!m_pictures.valid()) m_pictures = std::async(std::launch::async, [] { ui_kit::Pictures::shared(); });
#endif
    // The player's sync offsets: the settings file's, or the command line's for this run.
    SyncOffsets offsets = sync_settings::load(engine::data_dir());
    if (m_options.audio_offset_ms) offsets.audio_offset_ms = *m_options.audio_offset_ms;
    if (m_options.visual_offset_ms) offsets.visual_offset_ms = *m_options.visual_offset_ms;
    sync_settings::apply(world, offsets);
    if (world.has_audio_output() && world.audio().latency().source == "unknown")
        engine::log::info(fmt::format("audio latency: the sound card does not say; the song clock allows for the "
                                      "player's offset alone ({:.1f} ms)",
                                      offsets.audio_offset_ms));
    register_scenes(world);
    // The data holder exists before any menu or game object reads the record.
    engine::SceneObject* holder = world.create_object("database");
    holder->add_component<database>();
    world.load_scene_now(k_splash_build_index);
}

bool GameApp::quit(engine::World& world) {
    world.app_quits();
    return flush();
}

engine::SimulatedServicesConfig GameApp::simulated_services_config(bool instant) const {
    engine::SimulatedServicesConfig c;
    c.ads_enabled = m_options.ads;
    c.answers_init = m_options.services_answer;
    if (instant) c.load_seconds = c.init_seconds = 0.0f;
    const SDK::SdkSettings& s = SDK::settings();
    c.sdk_class = s.java_classes.SDKNewClassName;
    c.ads_class = s.java_classes.AdsClassName;
    c.tracking_class = s.java_classes.FirebaseTrackingClassName;
    c.rewarded_class = s.java_classes.RewardedActivityClassName;
    c.plugin_class = s.ids.notification_plugin_class;
    c.schedule_file = engine::data_dir() / "notifications.json";
    return c;
}

HeadlessServices::HeadlessServices(engine::World& world, const GameApp& app)
    : m_world(world), m_services(world, app.simulated_services_config(true)), m_bridge(m_services) {
    if (app.settings_ok()) SDK::settings().client_kind = SDK::ClientKind::Android;
    m_hook = m_world.add_frame_start_hook([this] {
        m_services.pump();
        m_services.settle();
    });
}

HeadlessServices::~HeadlessServices() {
    m_world.remove_frame_start_hook(m_hook);
    // Controls made on this bridge must not outlive it.
    ConstantSdk::reset();
}

bool GameApp::flush() { return m_prefs->save(); }
