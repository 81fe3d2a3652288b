// The headless autoplay run shared by the command line, the tests and the benchmarks.
#include "app/headless_run.h"

#include <chrono>

#include "app/game_app.h"
#include "app/java_services.h"
#include "app/touch_sink.h"
#include "engine/headless/headless_backend.h"
#include "engine/platform/process_stats.h"

HeadlessRun run_autoplay_headless(const AppOptions& options) {
    engine::HeadlessConfig config;
    config.step_seconds = 1.0 / static_cast<double>(options.fps);
    config.seed = options.seed.value_or(1);
    config.simulated_latency_seconds = options.simulate_latency_ms * 1e-3;
    engine::HeadlessBackend hb(config);
    if (!options.ads) hb.rewarded_ads().set_ready("rewardedVideo", false);
    GameApp app(options);
    // The simulated library, which answers unless our services library in the real VM takes the bridge over
    // when it starts (answering without delay like the simulated one: each frame waits for its thread). A VM
    // that turns out not to start leaves the simulated library answering, as in the window.
    HeadlessServices services(hb.world(), app);
    std::unique_ptr<JavaServices> java = JavaServices::start(options, app, "the simulated library", true);
    if (!java && options.java == JavaChoice::Jni) {
        HeadlessRun missing;
        missing.java_missing = true;
        return missing;
    }
    if (java) java->show_ads_in(hb.world());
    auto started = std::chrono::steady_clock::now();
    app.start(hb.world());
    BackendTouches touches(hb);
    Autoplayer player(hb.world(), touches,
                      {options.song, options.miss, options.decline, options.ball, options.calibrate},
                      java ? java->cards() : &services.library().cards());
    hb.step();
    player.set_first_frame_ms(engine::ms_since_process_start());
    player.after_frame();
    bool watching_java_cards = java != nullptr;
    while (!player.finished()) {
        hb.step();
        if (watching_java_cards && java->fell_back()) {
            player.watch_cards(&services.library().cards());
            watching_java_cards = false;
        }
        player.after_frame();
    }
    player.set_wall_ms(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
    HeadlessRun run;
    // Read before quitting: once the app quits the play screen's singletons answer null.
    run.summary = player.summary();
    run.reached_results = player.reached_results();
    run.stuck_reason = player.stuck_reason();
    run.calibrated_audio_offset_ms = player.calibrated_audio_offset_ms();
    run.saved = app.quit(hb.world());
    return run;
}
