// The deterministic backend: a fixed time step, the virtual audio clock, scripted input, a seeded random
// source, loads that finish on the next frame, scripted rewarded videos and no window. Tests, benchmarks and the autoplayer run on it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/backend.h"
#include "engine/core/world.h"
#include "engine/headless/scripted_rewarded_ads.h"
#include "engine/headless/virtual_audio_output.h"
#include "engine/io/asset_loader.h"

namespace engine {

struct HeadlessConfig {
    double step_seconds = 1.0 / 50.0;
    unsigned seed = 1;
    int screen_width = 540;
    int screen_height = 960;
    // The virtual sound card plays what it is handed this long later (and does not say so).
    double simulated_latency_seconds = 0.0;
};

class HeadlessBackend final : public Backend {
public:
    explicit HeadlessBackend(HeadlessConfig config = {});
    ~HeadlessBackend() override;

    World& world() override { return m_world; }
    VirtualAudioOutput& audio() { return m_audio; }
    // Loads finish at the first frame after they start, so runs are repeatable.
    AssetLoader& loader() { return m_loader; }
    // Rewarded videos: "rewardedVideo" is ready by default; each result is delivered at the next frame.
    ScriptedRewardedAds& rewarded_ads() { return m_ads; }
    const HeadlessConfig& config() const { return m_config; }
    void set_step(double seconds) { m_config.step_seconds = seconds; }

    // As a phone sends it (focus lost, minimised): while paused, step() runs no frame.
    void set_app_paused(bool paused) override { m_world.app_paused(paused); }
    bool app_paused() const override { return m_world.app_is_paused(); }
    void quit() override;
    bool quitting() const override { return m_quitting; }
    // There is no picture without a screen: one log line, false.
    bool save_screenshot(const std::string& path) override;

    // One frame: the scripted input queued for it is delivered, then the world steps one fixed step.
    bool frame() override;
    void step() { frame(); }
    void step(int frames);
    // Steps until condition() holds; false when max_frames passed first.
    bool step_until(const std::function<bool()>& condition, int max_frames);

    // Down, then `frames` frames of moves along a straight line, then up: real touch input over frames.
    void drag(glm::vec2 from, glm::vec2 to, int frames, int finger = 0);
    // Down in one frame, up in the next (both stepped).
    void tap(glm::vec2 position, int finger = 0);

private:
    HeadlessConfig m_config;
    VirtualAudioOutput m_audio;
    AssetLoader m_loader;
    ScriptedRewardedAds m_ads;
    World m_world;
    bool m_quitting = false;
};

}  // namespace engine
