// The splash against the real Java VM and our services library: the start-up report comes on the library's
// own Java thread and reaches the splash only through the main loop; the start goes on to the menu once.
#include <gtest/gtest.h>

#if TUMBLEROO_HAS_JNI
#include <algorithm>
#include <mutex>
#include <thread>

#include "engine/platform/jni_java_bridge.h"
#include "jni_test_support.h"
#include "shell_fixture.h"

namespace {

using SDK::Android::Utils;
using shell_test::SplashTest;

TEST_F(SplashTest, WithTheRealVmTheLibrarysReportReachesTheSplashOnlyThroughTheMainLoop) {
    REQUIRE_JAVA_VM();
    engine::JniJavaBridge jni(jni_test::java()->vm, jni_test::java()->activity);
    engine::ScopedJavaBridge on_jni(jni);
    const engine::JavaClass ads = jni.find_class(Utils::AdsClassName());
    const engine::JavaClass library = jni.find_class("com.tumbleroo.services.LibraryThread");
    const engine::JavaClass journal = jni.find_class("com.tumbleroo.services.Journal");
    jni.call_static(ads, "reset");
    jni.call_static(ads, "configure", {true, std::int32_t{0}});
    jni.call_static(jni.find_class(Utils::SDKNewClassName()), "configure", {std::int32_t{0}, true});
    // As in a run, the start-up report waits for the host's frames; here the test says when one starts.
    jni.call_static(library, "setFramed", {true});
    jni.call_static(journal, "take");

    const std::thread::id main_thread = std::this_thread::get_id();
    std::mutex mutex;
    std::vector<std::thread::id> raised_on, handled_on;
    const int id = engine::log::subscribe([&](engine::LogLevel, const std::string& line) {
        std::lock_guard lock(mutex);
        if (line.rfind("Finish init sdk", 0) == 0) handled_on.push_back(std::this_thread::get_id());
    });
    start_splash();
    ASSERT_NE(ConstantSdk::sdkControl, nullptr);
    ConstantSdk::sdkControl->onFinish.add([&](auto&, const auto&) {
        std::lock_guard lock(mutex);
        raised_on.push_back(std::this_thread::get_id());
    });
    hb().step();
    {
        std::lock_guard lock(mutex);
        EXPECT_TRUE(raised_on.empty()) << "reported before a frame had started";
    }

    // Between two frames: the library reports, on its own thread, and the splash is only handed the report.
    jni.call_static(library, "frameStarted");
    jni.call_static(library, "settle");
    {
        std::lock_guard lock(mutex);
        ASSERT_EQ(raised_on.size(), 1u);
        EXPECT_NE(raised_on[0], main_thread);
        EXPECT_TRUE(handled_on.empty());
    }
    EXPECT_EQ(splash()->interAdControl, nullptr);
    hb().step();
    {
        std::lock_guard lock(mutex);
        ASSERT_EQ(handled_on.size(), 1u);
        EXPECT_EQ(handled_on[0], main_thread);
    }
    EXPECT_NE(splash()->interAdControl, nullptr);

    // The rest of the start: "start_app" loads, shows (no display here: it closes at once) and the menu loads once.
    for (int i = 0; i < 100 && menu_builds.empty(); ++i) {
        jni.call_static(library, "settle");
        hb().step();
    }
    EXPECT_EQ(menu_builds.size(), 1u);
    const std::string calls = jni.call_static(journal, "take").as_string();
    EXPECT_NE(calls.find("Ads.loadAds(\"start_app\", activity)\n"), std::string::npos) << calls;
    EXPECT_NE(calls.find("Ads.showAds(\"start_app\", activity)\n"), std::string::npos) << calls;
    hb().step(400);
    EXPECT_EQ(menu_builds.size(), 1u) << "no watchdog fires after the menu";

    engine::log::unsubscribe(id);
    jni.call_static(library, "setFramed", {false});
    // The controls are clients of this bridge: they go before it.
    ConstantSdk::reset();
    MyNotification::forget_handles();
}

}  // namespace

#endif
