// Shared by the window and render tests: a desktop backend on the offscreen video driver, or a skip.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/desktop/desktop_backend.h"
#include "engine/io/log.h"
#include "engine/simulated/services_host.h"

namespace desktop_test {

// Records what the game would see of input and app events, frame by frame.
class InputProbe : public engine::ComponentOf<InputProbe> {
public:
    struct Frame {
        std::vector<engine::Touch> touches;
        bool escape = false;
        bool mouse_down = false;
        bool mouse_held = false;
    };
    void on_update() override {
        auto& in = world().input;
        frames.push_back({in.touches(), in.key_down(engine::Key::Escape), in.mouse_button_down(0), in.mouse_button(0)});
    }
    void on_app_pause(bool paused) override { pauses.push_back(paused); }
    void on_app_quit() override { ++quits; }

    std::vector<Frame> frames;
    std::vector<bool> pauses;
    int quits = 0;
};

inline engine::DesktopConfig test_config() {
    engine::DesktopConfig c;
    c.pace_frames = false;
    c.fixed_step_seconds = 0.02;
    return c;
}

// The services the game's window wires beside the backend: the simulated ad network and services library.
struct WindowServices {
    bool ads_enabled = true;
    engine::SimulatedServicesConfig library;
};

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Without an X display the EGL offscreen driver draws the same pixels; a set driver is kept.
        if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
        engine::log::set_echo(false);
        backend = std::make_unique<engine::DesktopBackend>();
        if (!backend->open(config())) GTEST_SKIP() << "no video driver with OpenGL 3.3 here";
        const WindowServices s = services();
        simulated.emplace(backend->world(), s.ads_enabled, s.library);
        backend->world().create_scene("test");
    }
    void TearDown() override {
        simulated.reset();
        backend.reset();
        engine::log::set_echo(true);
    }
    virtual engine::DesktopConfig config() { return test_config(); }
    virtual WindowServices services() { return {}; }
    engine::World& world() { return backend->world(); }

    std::unique_ptr<engine::DesktopBackend> backend;
    std::optional<engine::SimulatedServicesHost> simulated;
};

}  // namespace desktop_test
