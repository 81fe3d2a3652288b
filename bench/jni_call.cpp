// The cost of one call across the Java bridge: through JNI into the real Java VM beside the recording bridge.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/platform/jni_desktop_vm.h"
#include "engine/platform/jni_java_bridge.h"
#include "engine/platform/recording_java_bridge.h"
#include "sdk/android/listener_link.h"
#include "sdk/android/ad_listener.h"
#include "sdk/android/utils.h"

namespace {

engine::JniJavaBridge& jni() {
    static std::unique_ptr<engine::JniJavaBridge> bridge = [] {
        std::string error;
        const engine::DesktopJava* java =
            engine::start_desktop_java(engine::find_java_class_path().string(), "com.tumbleroo.game", &error);
        if (!java) {
            std::fprintf(stderr, "no Java VM: %s\n", error.c_str());
            std::exit(1);
        }
        return std::make_unique<engine::JniJavaBridge>(java->vm, java->activity);
    }();
    return *bridge;
}

// The shape of the game's most frequent call: a static call with a placement, answering a boolean.
void static_call(benchmark::State& state, engine::JavaBridge& bridge) {
    engine::JavaClass ads = bridge.find_class(SDK::Android::Utils::AdsClassName());
    for (auto _ : state) benchmark::DoNotOptimize(bridge.call_static(ads, "isLoaded", {"game_over"}));
}

void BM_RecordingStaticCall(benchmark::State& state) {
    engine::RecordingJavaBridge bridge;
    static_call(state, bridge);
    state.counters["calls_recorded"] = static_cast<double>(bridge.calls().size());
}
BENCHMARK(BM_RecordingStaticCall)->Unit(benchmark::kMicrosecond);

void BM_JniStaticCall(benchmark::State& state) { static_call(state, jni()); }
BENCHMARK(BM_JniStaticCall)->Unit(benchmark::kMicrosecond);

// An instance call with a string result (the activity's package name).
void BM_JniInstanceCallReturningText(benchmark::State& state) {
    engine::JniJavaBridge& bridge = jni();
    engine::JavaObject activity = bridge.current_activity();
    for (auto _ : state) benchmark::DoNotOptimize(bridge.call(activity, "getPackageName"));
}
BENCHMARK(BM_JniInstanceCallReturningText)->Unit(benchmark::kMicrosecond);

// Handing a new listener proxy across, as every setAdListener does.
void BM_JniCallHandingAProxy(benchmark::State& state) {
    struct Silent final : SDK::Common::IAdListener {
        void onLoaded(const std::string&) override {}
        void onError(const std::string&, const std::string&) override {}
        void onDismissed(const std::string&) override {}
    } listener;
    auto link = std::make_shared<SDK::Android::ListenerLink<SDK::Common::IAdListener>>(listener);
    engine::JniJavaBridge& bridge = jni();
    engine::JavaClass ads = bridge.find_class(SDK::Android::Utils::AdsClassName());
    for (auto _ : state) bridge.call_static(ads, "setAdListener", {std::make_shared<SDK::Android::AdListener>(link)});
    bridge.call_static(ads, "setAdListener", {nullptr});
    link->cut();
}
BENCHMARK(BM_JniCallHandingAProxy)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
