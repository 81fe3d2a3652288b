// The headless frame: scripted events, then one fixed step.
#include "engine/headless/headless_backend.h"

#include "engine/core/log.h"
#include "engine/platform/random.h"
#include "engine/platform/rewarded_ads.h"
#include "engine/render/sprite.h"

namespace engine {

namespace {
// Runs the world without a window, so that time moves only when a caller steps it. The constructor
// installs the loader and the ads globally and hooks both to the start of a world frame, where
// their results are handed over. The gesture helpers queue input and step; frame() drains that
// queue into the world's input before the world steps.
AssetLoader::Options deterministic_loader() {
    AssetLoader::Options o;
    o.deterministic = true;
    return o;
}
}  // namespace

HeadlessBackend::HeadlessBackend(HeadlessConfig config)
    : m_config(config), m_audio(config.simulated_latency_seconds), m_loader(deterministic_loader()) {
    m_world.make_current();
    Sprite::set_drawing(false);  // nothing is drawn headless: generated pictures wait until asked for
    m_world.ui_events();  // taps reach the UI from the first frame
    m_world.set_audio_output(&m_audio);
    m_world.screen.width = config.screen_width;
    m_world.screen.height = config.screen_height;
    // Adding 0.5 rounds to the nearest rate, so a quotient of 59.99 gives 60 and not 59.
    m_world.time.target_frame_rate = static_cast<int>(1.0 / config.step_seconds + 0.5);
    random().set_seed(config.seed);
    set_asset_loader(&m_loader);
    set_rewarded_ads(&m_ads);
    m_ads.set_ready("rewardedVideo", true);
    m_world.add_frame_start_hook([this] {
        m_loader.poll();
        m_ads.pump();
    });
}

HeadlessBackend::~HeadlessBackend() {
    // Objects go first, while the loader and the ads are still installed for their teardown to
    // use.
    m_world.destroy_all_objects();
    set_asset_loader(nullptr);
    set_rewarded_ads(nullptr);
}

bool HeadlessBackend::frame() {
    if (m_quitting) return false;
    // A paused frame still counts as running, and queued input stays queued until the resume.
    if (m_world.app_is_paused()) return true;
    Input& in = m_world.input;
    in.begin_frame();
    const InputQueue::Drained drained = input_queue().drain(in);
    if (drained.pressed) in.set_press_age(drained.press_age);
    m_world.time.clock_lead = m_audio.clock_lead();
    m_world.step(m_config.step_seconds);
    return true;
}

void HeadlessBackend::quit() {
    if (m_quitting) return;
    // Set before app_quits(), so a quit() made from inside it returns at once.
    m_quitting = true;
    m_world.app_quits();
}

bool HeadlessBackend::save_screenshot(const std::string& path) {
    log::error("Screenshot: no screen to take " + path + " from (headless)");
    return false;
}

void HeadlessBackend::step(int frames) {
    for (int i = 0; i < frames; ++i) step();
}

bool HeadlessBackend::step_until(const std::function<bool()>& condition, int max_frames) {
    for (int i = 0; i < max_frames; ++i) {
        if (condition()) return true;
        step();
    }
    // Tests the state after the last step too; with max_frames 0 this is the only test.
    return condition();
}

void HeadlessBackend::drag(glm::vec2 from, glm::vec2 to, int frames, int finger) {
    finger_down(from, finger);
    step();
    // With 4 frames the moves land at 0.25, 0.5, 0.75 and 1.0 of the line, and the whole drag
    // takes 6 steps.
    for (int i = 1; i <= frames; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(frames);
        finger_move(from + (to - from) * t, finger);
        step();
    }
    finger_up(to, finger);
    step();
}

void HeadlessBackend::tap(glm::vec2 position, int finger) {
    finger_down(position, finger);
    step();
    finger_up(position, finger);
    step();
}

}  // namespace engine
