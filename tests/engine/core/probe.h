// A component that records its lifecycle calls, for ordering tests.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/scene_object.h"

namespace test {

// Keeps one log of strings for the whole test program and a component that writes its lifecycle
// calls to it as "tag:call". Several probes share the log, so the order between objects can be
// read from it; a test must clear it before relying on its contents.
inline std::vector<std::string>& calls() {
    static std::vector<std::string> log;
    return log;
}

class Probe : public engine::ComponentOf<Probe> {
public:
    std::string tag = "p";
    int updates = 0;
    void on_create() override { calls().push_back(tag + ":create"); }
    void on_enable() override { calls().push_back(tag + ":enable"); }
    void on_start() override { calls().push_back(tag + ":start"); }
    void on_update() override {
        ++updates;
        // Later updates are counted but not logged, so expected lists do not grow with the number
        // of frames.
        if (updates == 1) calls().push_back(tag + ":update");
    }
    void on_disable() override { calls().push_back(tag + ":disable"); }
    void on_destroy() override { calls().push_back(tag + ":destroy"); }
    void on_app_pause(bool paused) override { calls().push_back(tag + (paused ? ":pause" : ":resume")); }
    void on_app_quit() override { calls().push_back(tag + ":quit"); }
};

}  // namespace test
