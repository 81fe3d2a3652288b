// Starts our Java side for a desktop or headless run and shows its ads in the window.
#include "app/java_services.h"

#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "app/game_app.h"
#include "engine/core/world.h"
#include "engine/io/log.h"
#include "engine/platform/java_bridge.h"
#include "engine/render/sprite.h"
#include "engine/simulated/ad_cards.h"
#include "sdk/android/utils.h"
#include "sdk/constant_sdk.h"
#include "sdk/sdk_settings.h"
#if TUMBLEROO_HAS_JNI
#include "engine/platform/jni_desktop_vm.h"
#include "engine/platform/jni_java_bridge.h"
#endif

namespace {

constexpr const char* k_display_interface = "com.tumbleroo.services.ads.AdDisplay";
constexpr const char* k_library_thread = "com.tumbleroo.services.LibraryThread";

[[maybe_unused]] std::int32_t millis(float seconds) { return static_cast<std::int32_t>(seconds * 1000.0f + 0.5f); }

// Without --java jni the run goes on with the other library; with it, the run ends on this one line.
void fall_back(const std::string& why, const char* fallback, JavaChoice choice) {
    if (choice == JavaChoice::Jni)
        engine::log::error("Java: --java jni cannot run: " + why);
    else
        engine::log::warning("Java: " + why + ": the services run on " + fallback + " instead");
}

// One card the library asked for.
struct CardRequest {
    enum class Kind { Interstitial, Video, ExitAd } kind = Kind::Interstitial;
    std::string placement;
};

// The library asks the host to show an ad from its own thread; the card is shown on the main loop.
class CardRequests final : public engine::JavaProxy {
public:
    CardRequests() : engine::JavaProxy(k_display_interface) {}

    engine::JavaValue invoke(std::string_view method, const std::vector<engine::JavaValue>& args) override {
        std::lock_guard lock(m_mutex);
        if (method == "showInterstitial" && args.size() == 1) {
            m_requests.push_back({CardRequest::Kind::Interstitial, args[0].as_string()});
        } else if (method == "showRewardedVideo" && args.empty()) {
            m_requests.push_back({CardRequest::Kind::Video, ""});
        } else if (method == "showExitAd" && args.empty()) {
            m_requests.push_back({CardRequest::Kind::ExitAd, ""});
        } else {
            engine::log::warning(fmt::format("Java: ad display ignored {} with {} arguments", method, args.size()));
        }
        return {};
    }

    std::vector<CardRequest> take() {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_requests, {});
    }

private:
    std::mutex m_mutex;
    std::vector<CardRequest> m_requests;
};

}  // namespace

struct JavaServices::Impl {
#if TUMBLEROO_HAS_JNI
    std::unique_ptr<engine::JniJavaBridge> bridge;
#endif
    engine::JavaBridge* previous = nullptr;
    engine::JavaClass ads;
    engine::JavaClass rewarded;
    engine::JavaClass library_thread;
    engine::SimulatedServicesConfig behaviour;
    bool instant = false;
    std::shared_ptr<CardRequests> requests;
    engine::World* world = nullptr;
    std::unique_ptr<engine::AdCards> cards;
    int hook = 0;
#if TUMBLEROO_HAS_JNI
    // The calls of every frame, kept by their method IDs.
    engine::JniJavaBridge::StaticCall frame_started;
    std::optional<engine::JniJavaBridge::StaticCall> settle;
#endif

    // Start-up reports wait for a frame; headless, the frame then waits for every answer, as the simulated
    // library's frames do, so a run does not depend on the machine's speed.
    void every_frame() {
#if TUMBLEROO_HAS_JNI
        try {
            frame_started();
            if (settle) (*settle)();
        } catch (const engine::JavaError& e) {
            engine::log::error(std::string("Java: ") + e.what());
        }
#endif
    }
};

std::unique_ptr<JavaServices> JavaServices::start(const AppOptions& options, [[maybe_unused]] const GameApp& app,
                                                 const char* fallback, [[maybe_unused]] bool instant) {
    if (options.java == JavaChoice::Simulated) {
        engine::log::info(std::string("Java: the services run on ") + fallback + " (--java simulated)");
        return nullptr;
    }
#if TUMBLEROO_HAS_JNI
    auto impl = std::make_unique<Impl>();
    impl->behaviour = app.simulated_services_config(instant);
    impl->instant = instant;
    const engine::SimulatedServicesConfig& b = impl->behaviour;
    std::filesystem::path class_path = engine::find_java_class_path();
    std::string error;
    const engine::DesktopJava* java = engine::start_desktop_java(class_path.string(), b.package_name, &error);
    if (!java) {
        fall_back("no Java VM (" + error + ")", fallback, options.java);
        return nullptr;
    }
    try {
        impl->bridge = std::make_unique<engine::JniJavaBridge>(java->vm, java->activity);
        engine::JniJavaBridge& bridge = *impl->bridge;
        impl->ads = bridge.find_class(SDK::Android::Utils::AdsClassName());
        impl->rewarded = bridge.find_class(SDK::Android::Utils::RewardedActivityClassName());
        impl->library_thread = bridge.find_class(k_library_thread);
        // A fresh library with this run's behaviour (the VM, and so its state, lives as long as the process).
        bridge.call_static(impl->ads, "reset");
        bridge.call_static(impl->ads, "configure", {b.ads_enabled, millis(b.load_seconds)});
        bridge.call_static(impl->ads, "configureAnswers", {b.answers_loads});
        bridge.call_static(bridge.find_class(SDK::Android::Utils::SDKNewClassName()), "configure",
                           {millis(b.init_seconds), b.answers_init});
        engine::JavaValue more_apps;
        if (b.more_apps) more_apps = b.more_apps->empty() ? engine::default_more_apps(engine::assets_root()) : *b.more_apps;
        bridge.call_static(impl->ads, "configureTexts", {more_apps, b.rating_text});
        bridge.call_static(bridge.find_class(b.plugin_class), "configure", {b.schedule_file.string()});
        impl->frame_started = bridge.bind_static(impl->library_thread, "frameStarted");
        if (instant) impl->settle = bridge.bind_static(impl->library_thread, "settle");
    } catch (const engine::JavaError& e) {
        fall_back(std::string("our services library does not answer (") + e.what() + ")", fallback, options.java);
        return nullptr;
    }
    impl->previous = &engine::java_bridge();
    engine::set_java_bridge(impl->bridge.get());
    engine::log::info(fmt::format("Java: the services run in the Java VM {} through JNI ({})", java->version,
                                  class_path.string()));
    return std::unique_ptr<JavaServices>(new JavaServices(std::move(impl)));
#else
    fall_back("this build has no JNI bridge (no JDK when it was configured)", fallback, options.java);
    return nullptr;
#endif
}

void JavaServices::start_early([[maybe_unused]] const AppOptions& options) {
#if TUMBLEROO_HAS_JNI
    if (options.java == JavaChoice::Simulated) return;
    std::filesystem::path class_path = engine::find_java_class_path();
    // Without our Java side the run falls back at once: nothing to start.
    if (!class_path.empty()) engine::start_desktop_java_in_background(class_path.string(), engine::SimulatedServicesConfig{}.package_name);
#endif
}

JavaServices::JavaServices(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

JavaServices::~JavaServices() {
    // The controls hold clients of this bridge: they must not outlive it.
    ConstantSdk::reset();
    try {
        // The library must not ask a display that is going for more cards, nor wait for its frames.
        if (m_impl->requests) {
            bridge().call_static(m_impl->ads, "setDisplay", {nullptr});
            bridge().call_static(m_impl->library_thread, "setFramed", {false});
        }
    } catch (const engine::JavaError& e) {
        engine::log::warning(std::string("Java: ") + e.what());
    }
    if (m_impl->hook) m_impl->world->remove_frame_start_hook(m_impl->hook);
    m_impl->cards.reset();
    if (&engine::java_bridge() == &bridge()) {
        engine::set_java_bridge(m_impl->previous == &bridge() ? nullptr : m_impl->previous);
    }
}

engine::JavaBridge& JavaServices::bridge() {
#if TUMBLEROO_HAS_JNI
    return *m_impl->bridge;
#else
    return engine::java_bridge();
#endif
}

void JavaServices::show_ads_in(engine::World& world) {
    Impl& impl = *m_impl;
    impl.world = &world;
    impl.cards = std::make_unique<engine::AdCards>(world);
    impl.requests = std::make_shared<CardRequests>();
    impl.hook = world.add_frame_start_hook([&impl, this] {
        auto tell = [this](const engine::JavaClass& cls, const char* method, std::vector<engine::JavaValue> args) {
            try {
                return bridge().call_static(cls, method, std::move(args));
            } catch (const engine::JavaError& e) {
                engine::log::error(std::string("Java: ") + e.what());
                return engine::JavaValue();
            }
        };
        impl.every_frame();
        for (const CardRequest& request : impl.requests->take()) {
            auto closed = [&impl, tell, placement = request.placement] { tell(impl.ads, "onAdClosed", {placement}); };
            auto watched = [&impl, tell](bool finished) { tell(impl.rewarded, "onVideoClosed", {finished}); };
            // One card at a time: an ad asked for while another shows closes at once.
            if (impl.cards->showing()) {
                if (request.kind == CardRequest::Kind::Interstitial) closed();
                if (request.kind == CardRequest::Kind::Video) watched(false);
            } else if (request.kind == CardRequest::Kind::Video) {
                impl.cards->show_video("Rewarded video", impl.behaviour.rewarded_seconds, watched);
            } else if (request.kind == CardRequest::Kind::ExitAd) {
                impl.cards->show_interstitial("Before you go", [] {});
            } else {
                impl.cards->show_interstitial("Interstitial", closed);
            }
        }
    });
    try {
        bridge().call_static(impl.ads, "setDisplay", {impl.requests});
        bridge().call_static(impl.library_thread, "setFramed", {true});
    } catch (const engine::JavaError& e) {
        engine::log::error(std::string("Java: ads cannot be shown: ") + e.what());
    }
}

engine::AdCards* JavaServices::cards() { return m_impl->cards.get(); }
