// The splash scene on the headless backend with a recording Java bridge standing in for the services library:
// the test plays the library's reports from a thread of its own, as the real library does.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/headless/headless_backend.h"
#include "engine/io/prefs.h"
#include "engine/platform/recording_java_bridge.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_events.h"
#include "scenes/splash_scene.h"
#include "sdk/android/utils.h"
#include "sdk/constant_sdk.h"
#include "sdk/sdk_test_support.h"
#include "shell/my_notification.h"
#include "shell/spl_page_control.h"

namespace shell_test {

// 07:00:00 local time.
inline std::int64_t at_seven() { return 7 * 3'600'000; }

class SplashTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_hb = std::make_unique<engine::HeadlessBackend>();
        engine::set_prefs(&store);
        world().register_scene({k_splash_build_index, k_splash_scene,
                                [](engine::Scene& scene) { build_splash_scene(scene, ""); }});
        // A stand-in for the menu at build index 1 that notes when it is built.
        world().register_scene({1, "Menu", [this](engine::Scene& scene) {
                                    menu_builds.push_back(m_hb->world().time.time);
                                    show_calls_at_menu = count_calls(SDK::Android::Utils::AdsClassName(), "showAds");
                                    scene.create_object("MenuRoot");
                                }});
    }
    void TearDown() override {
        ConstantSdk::reset();
        MyNotification::forget_handles();
        m_hb.reset();
        engine::set_prefs(nullptr);
    }
    // A fresh app run for the next case of a table: a new backend, bridge calls and notes forgotten.
    void restart() {
        TearDown();
        bridge.clear_calls();
        bridge.clear_script();
        menu_builds.clear();
        show_calls_at_menu = -1;
        SetUp();
    }

    // Builds the splash as the app does at start (before the first frame).
    splPageControl& start_splash() {
        world().load_scene_now(k_splash_build_index);
        splPageControl* s = splash();
        EXPECT_NE(s, nullptr);
        s->clock = at_seven;
        return *s;
    }

    engine::HeadlessBackend& hb() { return *m_hb; }
    engine::World& world() { return m_hb->world(); }
    splPageControl* splash() { return world().find_active_component<splPageControl>(); }
    bool popup_shown() {
        splPageControl* s = splash();
        return s && s->popupNetwork && s->popupNetwork->active_in_hierarchy();
    }
    void press_start_button() {
        splPageControl* s = splash();
        if (!s || !s->btnStartGame) return;
        hb().tap(engine::UiEvents::screen_center_of(*s->btnStartGame->object()));
    }

    int count_calls(const std::string& cls, const std::string& method) const {
        int n = 0;
        for (const auto& c : bridge.calls()) n += c.class_name == cls && c.method == method;
        return n;
    }

    // The library calls one of its listener proxies, from its own thread.
    void library_reports(const std::string& interface_name, const std::string& method, std::vector<engine::JavaValue> args) {
        auto proxy = bridge.last_proxy(interface_name);
        ASSERT_NE(proxy, nullptr) << "no " << interface_name << " handed to the library";
        std::thread library([&] { bridge.invoke_proxy(*proxy, method, args); });
        library.join();
    }
    void library_finishes_init() { library_reports(SDK::Android::Utils::SDKListenerClassName(), "onFinish", {std::int32_t{1}, "ok"}); }

    engine::Prefs store;
    sdk_test::SettingsGuard settings{SDK::ClientKind::Android};
    engine::RecordingJavaBridge bridge;
    engine::ScopedJavaBridge scoped{bridge};
    std::unique_ptr<engine::HeadlessBackend> m_hb;
    std::vector<double> menu_builds;  // game times the menu stand-in was built at
    int show_calls_at_menu = -1;
};

}  // namespace shell_test
