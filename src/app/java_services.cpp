// Starts our Java side for a desktop or headless run and shows its ads in the window.
#include "app/java_services.h"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/io/log.h"
#include "engine/platform/java_bridge.h"
#include "sdk/android/utils.h"
#if TUMBLEROO_HAS_JNI
#include "engine/platform/jni_desktop_vm.h"
#include "engine/platform/jni_java_bridge.h"
#endif
#if TUMBLEROO_HAS_DESKTOP
#include "engine/core/world.h"
#include "engine/desktop/ad_cards.h"
#endif

namespace {

constexpr const char* k_package_name = "com.tumbleroo.game";
constexpr const char* k_display_interface = "com.tumbleroo.services.ads.AdDisplay";
constexpr std::int32_t k_load_millis = 400;  // as a network would take
constexpr float k_video_seconds = 3.0f;

void fall_back(const std::string& why, const char* fallback) {
    engine::log::warning("Java: " + why + ": the services run on " + fallback + " instead");
}

// One card the library asked for: an interstitial of a placement, or its rewarded video.
struct CardRequest {
    bool video = false;
    std::string placement;
};

// The library asks the host to show an ad from its own thread; the card is shown on the main loop.
class CardRequests final : public engine::JavaProxy {
public:
    CardRequests() : engine::JavaProxy(k_display_interface) {}

    engine::JavaValue invoke(std::string_view method, const std::vector<engine::JavaValue>& args) override {
        std::lock_guard lock(m_mutex);
        if (method == "showInterstitial" && args.size() == 1) {
            m_requests.push_back({false, args[0].as_string()});
        } else if (method == "showRewardedVideo" && args.empty()) {
            m_requests.push_back({true, ""});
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
    std::shared_ptr<CardRequests> requests;
#if TUMBLEROO_HAS_DESKTOP
    engine::World* world = nullptr;
    std::unique_ptr<engine::AdCards> cards;
    int hook = 0;
#endif
};

std::unique_ptr<JavaServices> JavaServices::start(const AppOptions& options, const char* fallback) {
    if (options.java == JavaChoice::Simulated) {
        engine::log::info(std::string("Java: the services run on ") + fallback + " (--java simulated)");
        return nullptr;
    }
#if TUMBLEROO_HAS_JNI
    std::filesystem::path class_path = engine::find_java_class_path();
    std::string error;
    const engine::DesktopJava* java = engine::start_desktop_java(class_path.string(), k_package_name, &error);
    if (!java) {
        fall_back("no Java VM (" + error + ")", fallback);
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    try {
        impl->bridge = std::make_unique<engine::JniJavaBridge>(java->vm, java->activity);
        impl->ads = impl->bridge->find_class(SDK::Android::Utils::AdsClassName());
        impl->bridge->call_static(impl->ads, "configure", {options.ads, k_load_millis});
    } catch (const engine::JavaError& e) {
        fall_back(std::string("our services library does not answer (") + e.what() + ")", fallback);
        return nullptr;
    }
    impl->previous = &engine::java_bridge();
    engine::set_java_bridge(impl->bridge.get());
    engine::log::info(fmt::format("Java: the services run in the Java VM {} through JNI ({})", java->version,
                                  class_path.string()));
    return std::unique_ptr<JavaServices>(new JavaServices(std::move(impl)));
#else
    fall_back("this build has no JNI bridge (no JDK when it was configured)", fallback);
    return nullptr;
#endif
}

JavaServices::JavaServices(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

JavaServices::~JavaServices() {
    try {
        // The library must not ask a display that is going for more cards.
        if (m_impl->requests) bridge().call_static(m_impl->ads, "setDisplay", {nullptr});
    } catch (const engine::JavaError& e) {
        engine::log::warning(std::string("Java: ") + e.what());
    }
#if TUMBLEROO_HAS_DESKTOP
    if (m_impl->hook) m_impl->world->remove_frame_start_hook(m_impl->hook);
    m_impl->cards.reset();
#endif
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

void JavaServices::show_ads_in([[maybe_unused]] engine::World& world) {
#if TUMBLEROO_HAS_DESKTOP
    Impl& impl = *m_impl;
    impl.world = &world;
    impl.cards = std::make_unique<engine::AdCards>(world);
    impl.requests = std::make_shared<CardRequests>();
    impl.rewarded = bridge().find_class(SDK::Android::Utils::RewardedActivityClassName());
    impl.hook = world.add_frame_start_hook([&impl, this] {
        for (const CardRequest& request : impl.requests->take()) {
            auto tell = [this](const engine::JavaClass& cls, const char* method, engine::JavaValue arg) {
                try {
                    bridge().call_static(cls, method, {std::move(arg)});
                } catch (const engine::JavaError& e) {
                    engine::log::error(std::string("Java: ") + e.what());
                }
            };
            auto closed = [&impl, tell, placement = request.placement] { tell(impl.ads, "onAdClosed", placement); };
            auto watched = [&impl, tell](bool finished) { tell(impl.rewarded, "onVideoClosed", finished); };
            // One card at a time: an ad asked for while another shows closes at once.
            if (impl.cards->showing()) {
                request.video ? watched(false) : closed();
            } else if (request.video) {
                impl.cards->show_video("Rewarded video", k_video_seconds, watched);
            } else {
                impl.cards->show_interstitial("Interstitial", closed);
            }
        }
    });
    try {
        bridge().call_static(impl.ads, "setDisplay", {impl.requests});
    } catch (const engine::JavaError& e) {
        engine::log::error(std::string("Java: ads cannot be shown in the window: ") + e.what());
    }
#endif
}

bool JavaServices::showing_ad() const {
#if TUMBLEROO_HAS_DESKTOP
    return m_impl->cards && m_impl->cards->showing();
#else
    return false;
#endif
}

void JavaServices::close_ad() {
#if TUMBLEROO_HAS_DESKTOP
    if (m_impl->cards) m_impl->cards->close();
#endif
}
