// Starts our Java side for a desktop or headless run and shows its ads in the window.
#include "app/java_services.h"

#include <chrono>
#include <future>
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

    // Started without waiting for the VM: the first frames go on while it starts, and the frame-start hook
    // connects to it (headless at the second frame, waiting for it there, so a run does not depend on the
    // machine's speed; in the window at the first frame after it is up). Work for the library waits meanwhile.
    bool connecting = false;
    int frames = 0;
    std::string class_path;
    std::string fallback;
    JavaChoice choice = JavaChoice::Auto;
#if TUMBLEROO_HAS_JNI
    std::string version;
    std::string archive_unused;  // why the VM runs without our class-data archive, for the log
    // The bridge prepare() made, until install() makes it the run's (on the main thread: bridge is read there).
    std::unique_ptr<engine::JniJavaBridge> made;
    std::string prepare_failure;
    // Last: it is joined first when this goes (the preparing thread uses everything above).
    std::future<bool> prepared;
#endif

    // Opens our classes in the started VM, configures the library for this run and installs its bridge;
    // the reason in `why` when the VM is not there or does not answer.
    bool connect(std::string* why) {
        if (!prepare(why)) return false;
        install();
        return true;
    }
    // connect's part that needs nothing of the game's frames: run on a thread of its own beside the
    // splash, it waits for the VM, opens our classes, configures the library and makes ready the first
    // calls, so that the frame that joins the VM only hands the bridge over.
    bool prepare(std::string* why);
    void install();
    // The bridge is there: ads show in `world`'s cards and the library keeps time with the frames.
    void show_ads();
    // The hook's part before the VM is up; true once the library is connected.
    bool connected_at_frame_start();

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

#if TUMBLEROO_HAS_JNI
bool JavaServices::Impl::prepare(std::string* why) {
    const engine::SimulatedServicesConfig& b = behaviour;
    const engine::DesktopJava* java = engine::start_desktop_java(class_path, b.package_name, why);
    if (!java) {
        *why = "no Java VM (" + *why + ")";
        return false;
    }
    try {
        made = std::make_unique<engine::JniJavaBridge>(java->vm, java->activity);
        engine::JniJavaBridge& jni = *made;
        // The proxy classes of the listeners the splash hands over first, and of the ad display, are made
        // meanwhile on another thread (joined before this returns, even when the rest throws).
        std::future<void> proxies = std::async(std::launch::async, [&jni] {
            for (const std::string& name : {SDK::Android::Utils::SDKListenerClassName(), SDK::Android::Utils::AdsListenerClassName(),
                                            SDK::Android::Utils::RewardedListenerClassName(), std::string(k_display_interface)})
                jni.prepare_proxy(name);
        });
        ads = jni.find_class(SDK::Android::Utils::AdsClassName());
        rewarded = jni.find_class(SDK::Android::Utils::RewardedActivityClassName());
        library_thread = jni.find_class(k_library_thread);
        // A fresh library with this run's behaviour (the VM, and so its state, lives as long as the process).
        jni.call_static(ads, "reset");
        jni.call_static(ads, "configure", {b.ads_enabled, millis(b.load_seconds)});
        jni.call_static(ads, "configureAnswers", {b.answers_loads});
        jni.call_static(jni.find_class(SDK::Android::Utils::SDKNewClassName()), "configure",
                        {millis(b.init_seconds), b.answers_init});
        engine::JavaValue more_apps;
        if (b.more_apps) more_apps = b.more_apps->empty() ? engine::default_more_apps(engine::assets_root()) : *b.more_apps;
        jni.call_static(ads, "configureTexts", {more_apps, b.rating_text});
        const engine::JavaClass plugin = jni.find_class(b.plugin_class);
        jni.call_static(plugin, "configure", {b.schedule_file.string()});
        jni.call_static(plugin, "prepare");
        frame_started = jni.bind_static(library_thread, "frameStarted");
        if (instant) settle = jni.bind_static(library_thread, "settle");
        proxies.get();
    } catch (const engine::JavaError& e) {
        made.reset();
        *why = std::string("our services library does not answer (") + e.what() + ")";
        return false;
    }
    version = java->version;
    archive_unused = java->archive_unused;
    return true;
}

void JavaServices::Impl::install() {
    bridge = std::move(made);
    previous = &engine::java_bridge();
    engine::set_java_bridge(bridge.get());
    engine::log::info(fmt::format("Java: the services run in the Java VM {} through JNI ({})", version, class_path));
    if (!archive_unused.empty()) engine::log::info("Java: " + archive_unused + ": the VM started on its default class sharing");
}

bool JavaServices::Impl::connected_at_frame_start() {
    if (!connecting) return bridge != nullptr;
    ++frames;
    if (instant ? frames < 2 : prepared.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
    connecting = false;
    const bool ok = prepared.get();
    if (ok) install();
    if (!ok) fall_back(prepare_failure, fallback.c_str(), choice);
    if (ok && world) show_ads();
    // The splash's start of the services, handed over meanwhile, runs now on whichever bridge is installed.
    engine::release_java_bridge();
    return ok;
}

void JavaServices::Impl::show_ads() {
    try {
        bridge->call_static(ads, "setDisplay", {requests});
        bridge->call_static(library_thread, "setFramed", {true});
    } catch (const engine::JavaError& e) {
        engine::log::error(std::string("Java: ads cannot be shown: ") + e.what());
    }
}
#endif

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
    impl->class_path = engine::find_java_class_path().string();
    impl->fallback = fallback;
    impl->choice = options.java;
    // --java jni ends the run when the VM is not there: that is known before the first frame. Otherwise the
    // first frames do not wait for the VM, unless our Java side or libjvm is missing: then the run goes on with
    // the other library at once.
    if (options.java == JavaChoice::Auto && !impl->class_path.empty() && engine::libjvm_found() &&
        !engine::desktop_java_settled()) {
        engine::start_desktop_java_in_background(impl->class_path, impl->behaviour.package_name);
        impl->connecting = true;
        Impl* preparing = impl.get();
        preparing->prepared = std::async(std::launch::async, [preparing] { return preparing->prepare(&preparing->prepare_failure); });
        engine::hold_java_bridge();
        return std::unique_ptr<JavaServices>(new JavaServices(std::move(impl)));
    }
    std::string why;
    if (!impl->connect(&why)) {
        fall_back(why, fallback, options.java);
        return nullptr;
    }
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
#if TUMBLEROO_HAS_JNI
    // Work still waiting for the library goes with it.
    if (m_impl->connecting) {
        if (m_impl->prepared.valid()) m_impl->prepared.wait();
        engine::drop_java_bridge_work();
    }
    engine::JniJavaBridge* jni = m_impl->bridge.get();
    try {
        // The library must not ask a display that is going for more cards, nor wait for its frames.
        if (m_impl->requests && jni) {
            jni->call_static(m_impl->ads, "setDisplay", {nullptr});
            jni->call_static(m_impl->library_thread, "setFramed", {false});
        }
        // What the library's thread still has to do (the notification schedule's last write) is done before
        // the process may end: nothing of the VM is torn down at exit.
        if (jni) jni->call_static(m_impl->library_thread, "drain");
    } catch (const engine::JavaError& e) {
        engine::log::warning(std::string("Java: ") + e.what());
    }
#endif
    if (m_impl->hook) m_impl->world->remove_frame_start_hook(m_impl->hook);
    m_impl->cards.reset();
#if TUMBLEROO_HAS_JNI
    if (jni && &engine::java_bridge() == jni) engine::set_java_bridge(m_impl->previous == jni ? nullptr : m_impl->previous);
#endif
}

engine::JavaBridge& JavaServices::bridge() {
#if TUMBLEROO_HAS_JNI
    if (m_impl->bridge) return *m_impl->bridge;
#endif
    return engine::java_bridge();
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
#if TUMBLEROO_HAS_JNI
        if (!impl.connected_at_frame_start()) return;
#endif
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
#if TUMBLEROO_HAS_JNI
    if (impl.bridge) impl.show_ads();
#endif
}

engine::AdCards* JavaServices::cards() { return m_impl->cards.get(); }

bool JavaServices::fell_back() const {
#if TUMBLEROO_HAS_JNI
    return !m_impl->connecting && !m_impl->bridge;
#else
    return false;
#endif
}
