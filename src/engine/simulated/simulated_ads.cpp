// The simulated ad network, services library and notification plugin, answering as the real ones would.
#include "engine/simulated/simulated_ads.h"

#include <ctime>
#include <fstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/simulated/ad_cards.h"
#include "engine/simulated/callback_thread.h"
#include "engine/core/log.h"
#include "engine/render/sprite.h"

namespace engine {
namespace {

// The first proxy among the arguments: listener setters pass it last or alone.
std::shared_ptr<JavaProxy> find_proxy(const std::vector<JavaValue>& args) {
    // The search covers the whole list, so the position of the proxy does not matter. Without one
    // the result is null, which the listener setters store as "no listener".
    for (const auto& a : args)
        if (auto* p = a.get_if<std::shared_ptr<JavaProxy>>()) return *p;
    return nullptr;
}

// The placement of "loadAds"/"showAds"/"loadAndShowAds": a string before the activity; none for the
// library's default interstitial, which reports under "".
std::string find_placement(const std::vector<JavaValue>& args) {
    // Looks at the first argument only: ("level_end", activity) gives "level_end", while
    // (activity) alone gives "".
    if (!args.empty())
        if (auto* s = args.front().get_if<std::string>()) return *s;
    return {};
}

// A float duration does not convert implicitly to the clock's ticks, hence the cast, which drops
// any fraction of a tick: 0.4f becomes about 400 ms.
std::chrono::steady_clock::duration seconds(float s) {
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<float>(s));
}

// The argument at `index` as text, "" when it is not one.
std::string text_at(const std::vector<JavaValue>& args, std::size_t index) {
    return index < args.size() ? args[index].as_string() : std::string();
}

// An index past the end reads as 0, as text_at() gives "" there.
std::int32_t int_at(const std::vector<JavaValue>& args, std::size_t index) {
    return index < args.size() ? args[index].as_int() : 0;
}

// Adds the delay to the wall clock before formatting, so the date rolls over by itself: 90 seconds
// after 23:59:00 is 00:00:30 on the next day. The text takes 19 characters and a terminator, which
// fits the 32-byte buffer.
std::string local_time_after(std::int32_t seconds) {
    std::time_t due = std::time(nullptr) + seconds;
    std::tm local{};
    localtime_r(&due, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// Fixed handles for the three objects the bridge gives out; call() picks its answers by comparing
// against the first two. They must stay distinct from each other.
constexpr std::uint64_t k_activity_id = 1;
constexpr std::uint64_t k_intent_id = 2;
constexpr std::uint64_t k_context_id = 3;

}  // namespace

// ---- rewarded videos ------------------------------------------------------------------------------

SimulatedRewardedAds::SimulatedRewardedAds(World& world, bool ads_enabled, float video_seconds)
    : m_enabled(ads_enabled), m_seconds(video_seconds), m_cards(std::make_unique<AdCards>(world)) {}

// Defined here because the unique_ptr needs the complete AdCards type to delete it, and the header
// only declares that class.
SimulatedRewardedAds::~SimulatedRewardedAds() = default;

void SimulatedRewardedAds::initialise(std::string_view game_id, bool test_mode) {
    log::info(fmt::format("Rewarded ads (simulated): initialised for game {}{}{}", game_id,
                          test_mode ? " in test mode" : "", m_enabled ? "" : "; ads are off"));
}

// The placement is ignored: all of them share one set of cards, so a video playing for one makes
// the others not ready too.
bool SimulatedRewardedAds::is_ready(std::string_view) const { return m_enabled && !m_cards->showing(); }

// Both outcomes go through m_results, so the callback never runs inside show() itself; it waits
// for the next pump() that takes the list. An empty callback is accepted and checked at delivery.
void SimulatedRewardedAds::show(std::string_view placement, RewardedCallback on_result) {
    if (!is_ready(placement)) {
        log::info(fmt::format("Rewarded ads (simulated): {} is not ready", placement));
        // A refusal is queued like a real result, so the caller sees the same order of events
        // whether or not a video plays.
        m_results.push_back([cb = std::move(on_result)] {
            if (cb) cb(RewardedResult::Failed);
        });
        return;
    }
    log::info(fmt::format("Rewarded ads (simulated): playing {}", placement));
    // When the card ends, this only queues the result. The captured callback is const inside the
    // lambda, so the queued function holds its own copy.
    m_cards->show_video("Rewarded video", m_seconds, [this, cb = std::move(on_result)](bool finished) {
        m_results.push_back([cb, finished] {
            if (cb) cb(finished ? RewardedResult::Finished : RewardedResult::Skipped);
        });
    });
}

void SimulatedRewardedAds::pump() {
    // A result may show another video: take the list first.
    std::vector<std::function<void()>> due;
    // Running the callbacks straight from m_results would break the loop when one of them calls
    // show() and appends to the vector. After the swap such additions land in the emptied member
    // and wait for the next pump().
    due.swap(m_results);
    for (auto& fn : due) fn();
}

bool SimulatedRewardedAds::showing() const { return m_cards->showing(); }

// ---- the services library ---------------------------------------------------------------------------

std::string default_more_apps(const std::string& assets_root) {
    struct App {
        const char* name;
        const char* package;
        const char* icon;
    };
    const App apps[] = {
        {"Pebble Drop", "com.tumbleroo.moreapp.pebbledrop", "pebbledrop.png"},
        {"Kite Garden", "com.tumbleroo.moreapp.kitegarden", "kitegarden.png"},
        {"Comet Jar", "com.tumbleroo.moreapp.cometjar", "cometjar.png"},
    };
    std::string root = std::filesystem::absolute(assets_root).lexically_normal().string();
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    int id = 1;
    for (const App& app : apps) {
        nlohmann::ordered_json entry;
        entry["icon"] = "file://" + root + "/pictures/moreapps/" + app.icon;
        entry["name"] = app.name;
        // Ids are sent as text, counted from "1" in table order, so reordering the table changes
        // them.
        entry["id"] = std::to_string(id++);
        entry["package_name"] = app.package;
        entry["url"] = std::string("market://details?id=") + app.package;
        list.push_back(entry);
    }
    return list.dump();
}

SimulatedServices::SimulatedServices(World& world, SimulatedServicesConfig config)
    : m_config(std::move(config)),
      m_cards(std::make_unique<AdCards>(world)),
      m_thread(std::make_unique<CallbackThread>()) {}

// Members are destroyed in reverse order of declaration, so without the explicit reset the mutex,
// listeners and maps would be gone while the thread could still be running a call that uses them.
SimulatedServices::~SimulatedServices() {
    // The thread goes first: no callback runs while the rest is torn down.
    m_thread.reset();
}

// No lookup fails: an unfamiliar name gets a new handle, and a repeated one gets the handle it had
// before. Both maps are filled together, so call_static() can go from the id back to the name.
JavaClass SimulatedServices::find_class(std::string_view name) {
    std::lock_guard lock(m_mutex);
    std::string key(name);
    auto it = m_classes.find(key);
    if (it == m_classes.end()) {
        // The first class gets 100, the second 101. Deriving the id from the size keeps ids unique
        // only as long as entries are never erased.
        std::uint64_t id = 100 + m_classes.size();
        it = m_classes.emplace(key, id).first;
        m_class_names.emplace(id, key);
    }
    return JavaClass{it->second, key};
}

JavaObject SimulatedServices::current_activity() { return JavaObject{k_activity_id}; }

// A null target throws, as a Java call on null would. Methods the activity does not know fall
// through to the log line at the end and answer null, as do calls on other objects.
JavaValue SimulatedServices::call(JavaObject target, std::string_view method, std::vector<JavaValue> args) {
    if (target.is_null()) throw JavaError(fmt::format("{} called on null", method));
    if (target.id == k_activity_id) {
        if (method == "getPackageName") return JavaValue(m_config.package_name);
        if (method == "getIntent") return JavaValue(JavaObject{k_intent_id});
        if (method == "getApplicationContext") return JavaValue(JavaObject{k_context_id});
    }
    if (target.id == k_intent_id) {
        // A desktop start is never launched from a notification.
        if (method == "hasExtra") return JavaValue(false);
        // Both answer null, in line with hasExtra saying that there are no extras.
        if (method == "getStringExtra" || method == "removeExtra") return {};
    }
    log::info(fmt::format("Services (simulated): object#{}.{}({}) ignored", target.id, method, describe_args(args)));
    return {};
}

// Finds the class name, then passes the call to the handler for the configured class of that name.
// Unknown classes are logged and answer null, whereas a null class throws.
JavaValue SimulatedServices::call_static(const JavaClass& cls, std::string_view method, std::vector<JavaValue> args) {
    if (cls.is_null()) throw JavaError(fmt::format("{} called on a missing class", method));
    std::string name = cls.name;
    {
        // The lock covers only the lookup. The handlers take m_mutex themselves, and it is not
        // recursive, so holding it across the dispatch would deadlock. An id missing from the map
        // leaves the name carried by the class handle.
        std::lock_guard lock(m_mutex);
        if (auto it = m_class_names.find(cls.id); it != m_class_names.end()) name = it->second;
    }
    if (name == m_config.ads_class) return ads_call(method, args);
    if (name == m_config.sdk_class) return sdk_call(method, args);
    if (name == m_config.rewarded_class) return rewarded_call(method, args);
    if (name == m_config.plugin_class) return plugin_call(method, args);
    if (name == m_config.tracking_class) {
        log::info(fmt::format("Services (simulated): tracking {}({})", method, describe_args(args)));
        return {};
    }
    log::info(fmt::format("Services (simulated): {}.{}({}) ignored", name, method, describe_args(args)));
    return {};
}

JavaValue SimulatedServices::sdk_call(std::string_view method, const std::vector<JavaValue>& args) {
    if (method == "init" || method == "start") {
        // The arguments are not logged: "init" carries the analytics key.
        auto proxy = find_proxy(args);
        log::info(fmt::format("Services (simulated): {} started", method));
        // Returning here also skips the exit ad load that normally follows initialisation.
        if (!m_config.answers_init) {
            log::info("Services (simulated): no network; initialisation will not finish");
            return {};
        }
        // Released at the next frame, so the report always comes after the caller has returned and subscribed.
        on_main_loop([this, proxy] {
            // Both delays count from the frame that runs this. With 0.3 s for init and 0.4 s for
            // loading, "onFinish" is due after 0.3 s and the exit ad after 0.7 s, so the ad
            // follows the report. Without a proxy only the exit ad is loaded.
            if (proxy) report(proxy, "onFinish", {JavaValue(std::int32_t{1}), JavaValue("ready")}, m_config.init_seconds);
            if (m_config.ads_enabled) load_exit_ad(m_config.init_seconds + m_config.load_seconds);
        });
        return {};
    }
    if (method == "initializeF" || method == "onPause" || method == "onResume") return {};
    log::info(fmt::format("Services (simulated): SDK.{}({}) ignored", method, describe_args(args)));
    return {};
}

JavaValue SimulatedServices::ads_call(std::string_view method, const std::vector<JavaValue>& args) {
    if (method == "setAdListener") {
        auto proxy = find_proxy(args);
        if (!proxy) log::warning("Services (simulated): setAdListener without a listener");
        std::lock_guard lock(m_mutex);
        // Passing no proxy clears the listener. Loads and shows still work after that, but nothing
        // is reported.
        m_ad_listener = std::move(proxy);
        return {};
    }
    if (method == "loadAds") {
        // Loads may start from the calling thread because they only post to the library's thread.
        // Shows touch the cards and are therefore queued for pump().
        load_interstitial(find_placement(args), false);
        return {};
    }
    if (method == "loadAndShowAds") {
        load_interstitial(find_placement(args), true);
        return {};
    }
    if (method == "showAds") {
        std::string placement = find_placement(args);
        // The placement is captured by value, as this runs in a later pump(). Whether an ad is
        // loaded is decided then, not at the time of the call.
        on_main_loop([this, placement] { show_interstitial(placement); });
        return {};
    }
    if (method == "isExitAdLoaded") return JavaValue(exit_ad_loaded());
    if (method == "showExitAds") {
        on_main_loop([this] { show_exit_ad(); });
        return {};
    }
    if (method == "loadExitAds") {
        if (m_config.ads_enabled) load_exit_ad(m_config.load_seconds);
        return {};
    }
    if (method == "getMoreApp") {
        // Three cases: no value answers Java null, empty text builds the list from the current
        // assets root, and other text is returned as it is.
        if (!m_config.more_apps) return {};
        return JavaValue(m_config.more_apps->empty() ? default_more_apps(assets_root()) : *m_config.more_apps);
    }
    if (method == "getRatingDialog") return JavaValue(m_config.rating_text);
    if (method == "setDefaultAds" || method == "onBackPress" || method == "showTest" || method == "showBanner" ||
        method == "hideBanner")
        return {};
    log::info(fmt::format("Services (simulated): Ads.{}({}) ignored", method, describe_args(args)));
    return {};
}

JavaValue SimulatedServices::rewarded_call(std::string_view method, const std::vector<JavaValue>& args) {
    if (method == "setRewardedVideoListener") {
        std::lock_guard lock(m_mutex);
        // A call without a proxy clears the listener here too.
        m_rewarded_listener = find_proxy(args);
        return {};
    }
    if (method == "loadRewarded") {
        load_rewarded(false);
        return {};
    }
    if (method == "loadAndShowRewarded") {
        load_rewarded(true);
        return {};
    }
    if (method == "showRewarded") {
        // Queued for the same reason as "showAds": the card must be built on the main loop.
        on_main_loop([this] { show_rewarded(); });
        return {};
    }
    if (method == "getRewardedAdsInfo") return JavaValue("");
    log::info(fmt::format("Services (simulated): Rewarded.{}({}) ignored", method, describe_args(args)));
    return {};
}

JavaValue SimulatedServices::plugin_call(std::string_view method, const std::vector<JavaValue>& args) {
    // The argument count is part of the match; a call with another count falls to the log line and
    // schedules nothing. Arguments 0 and 4 are not kept.
    if ((method == "start" || method == "startSpecial") && args.size() == 7) {
        // (context, identifier, title, text, 1, delay in seconds, callBack)
        SimulatedNotification n;
        n.id = int_at(args, 1);
        n.title = text_at(args, 2);
        n.text = text_at(args, 3);
        n.delay_seconds = int_at(args, 5);
        n.special = method == "startSpecial";
        n.call_back = text_at(args, 6);
        // The due time is fixed now, from the wall clock of this call; later changes to the clock
        // do not move it.
        n.due = local_time_after(n.delay_seconds);
        {
            std::lock_guard lock(m_mutex);
            m_schedule.push_back(std::move(n));
        }
        // Called after the lock is released, because write_schedule() reads the list through
        // schedule(), which locks m_mutex again.
        write_schedule();
        return {};
    }
    if (method == "CancelScheduledNotification" && args.size() == 2) {
        const std::int32_t id = int_at(args, 1);
        {
            std::lock_guard lock(m_mutex);
            // Scheduling does not replace an entry with the same id, so several may match and all
            // go: cancelling 5 in 5, 7, 5 leaves 7. An unknown id removes nothing, and the file is
            // written again unchanged.
            std::erase_if(m_schedule, [id](const SimulatedNotification& n) { return n.id == id; });
        }
        write_schedule();
        return {};
    }
    // Nothing is ever shown on a desktop, so there is nothing to clear.
    if (method == "clearAllNotification") return {};
    log::info(fmt::format("Notifications (simulated): {}({}) ignored", method, describe_args(args)));
    return {};
}

// Returns a copy made under the lock, so the caller can walk it while notifications are added or
// cancelled.
std::vector<SimulatedNotification> SimulatedServices::schedule() const {
    std::lock_guard lock(m_mutex);
    return m_schedule;
}

// Rewrites the whole list each time, not just the change. A failure is logged and not thrown, so
// the in-memory schedule stays valid without the file.
void SimulatedServices::write_schedule() const {
    if (m_config.schedule_file.empty()) return;
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const SimulatedNotification& n : schedule()) {
        nlohmann::ordered_json entry;
        entry["id"] = n.id;
        entry["due"] = n.due;
        entry["delay_seconds"] = n.delay_seconds;
        entry["title"] = n.title;
        entry["text"] = n.text;
        entry["special"] = n.special;
        entry["call_back"] = n.call_back;
        list.push_back(entry);
    }
    // Temporary file and rename: a reader never sees half a schedule.
    std::error_code ec;
    // The error is not examined here: if the directory is really missing, opening the temporary
    // file fails and that is logged below.
    std::filesystem::create_directories(m_config.schedule_file.parent_path(), ec);
    std::filesystem::path temporary = m_config.schedule_file;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << list.dump(2) << "\n";
        if (!out) {
            log::warning("Notifications (simulated): cannot write " + temporary.string());
            return;
        }
    }
    // The block above ends first so that the stream is closed, and its buffer flushed, before the
    // file takes its final name.
    std::filesystem::rename(temporary, m_config.schedule_file, ec);
    if (ec) log::warning("Notifications (simulated): cannot write " + m_config.schedule_file.string());
}

// The listener and the ads switch are read when the load is asked for, not when it completes. A
// listener set during the delay does not hear of this load, and switching ads off does not fail
// it.
void SimulatedServices::load_interstitial(const std::string& placement, bool show_when_loaded) {
    std::shared_ptr<JavaProxy> listener;
    bool enabled;
    {
        std::lock_guard lock(m_mutex);
        listener = m_ad_listener;
        enabled = m_config.ads_enabled;
    }
    if (!m_config.answers_loads) return;
    m_thread->post(seconds(m_config.load_seconds), [this, listener, placement, enabled, show_when_loaded] {
        if (enabled) {
            {
                std::lock_guard lock(m_mutex);
                // Marked before the listener hears of it, so is_loaded() is already true inside
                // "onLoaded".
                m_loaded[placement] = true;
            }
            // Invoked without the lock, since a listener may call back into the library, where
            // many calls take m_mutex.
            if (listener) listener->invoke("onLoaded", {JavaValue(placement)});
            // This runs on the library's thread, which must not touch the cards, so the show goes
            // back to the main loop.
            if (show_when_loaded) on_main_loop([this, placement] { show_interstitial(placement); });
        } else if (listener) {
            listener->invoke("onError", {JavaValue(placement), JavaValue("No fill: ads are off")});
        }
    });
}

// Runs on the main loop. The order matters: the check for a card on screen comes before the loaded
// mark is cleared, otherwise a refused show would use up the ad.
void SimulatedServices::show_interstitial(const std::string& placement) {
    // One card at a time; the ad stays loaded for a later show.
    if (m_cards->showing()) return;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_loaded.find(placement);
        // No entry means the placement was never loaded; false means its ad has been shown since.
        // Using find() avoids adding an entry for a placement that was only asked about.
        if (it == m_loaded.end() || !it->second) {
            log::info(fmt::format("Services (simulated): no interstitial loaded for \"{}\"", placement));
            return;
        }
        it->second = false;  // one show per load, as the networks do
    }
    // The listener is looked up when the card closes, so one set while the ad was on screen gets
    // "onDismissed". The report goes through the library's thread even with no delay.
    m_cards->show_interstitial("Interstitial", [this, placement] {
        std::shared_ptr<JavaProxy> listener;
        {
            std::lock_guard lock(m_mutex);
            listener = m_ad_listener;
        }
        if (listener) report(listener, "onDismissed", {JavaValue(placement)}, 0.0f);
    });
}

// No listener is told; callers learn of it through exit_ad_loaded(). The mark is a flag and not a
// count, so two loads before a show still give one show.
void SimulatedServices::load_exit_ad(float delay) {
    m_thread->post(seconds(delay), [this] {
        std::lock_guard lock(m_mutex);
        m_exit_loaded = true;
    });
}

// Follows the steps of show_interstitial(), but closing the card reports nothing, hence the empty
// callback.
void SimulatedServices::show_exit_ad() {
    if (m_cards->showing()) return;
    {
        std::lock_guard lock(m_mutex);
        if (!m_exit_loaded) {
            log::info("Services (simulated): no exit ad loaded");
            return;
        }
        m_exit_loaded = false;  // one show per load; the next back press quits
    }
    m_cards->show_interstitial("Before you go", [] {});
}

bool SimulatedServices::exit_ad_loaded() const {
    std::lock_guard lock(m_mutex);
    return m_exit_loaded;
}

// Takes its listener and ads switch at the call, like load_interstitial(), but there is one loaded
// mark for all rewarded videos instead of one per placement.
void SimulatedServices::load_rewarded(bool show_when_loaded) {
    std::shared_ptr<JavaProxy> listener;
    bool enabled;
    {
        std::lock_guard lock(m_mutex);
        listener = m_rewarded_listener;
        enabled = m_config.ads_enabled;
    }
    m_thread->post(seconds(m_config.load_seconds), [this, listener, enabled, show_when_loaded] {
        if (enabled) {
            {
                std::lock_guard lock(m_mutex);
                m_rewarded_loaded = true;
            }
            if (listener) listener->invoke("onRewardedVideoAdLoaded", {});
            if (show_when_loaded) on_main_loop([this] { show_rewarded(); });
        } else if (listener) {
            listener->invoke("onRewardedVideoAdFailedToLoad", {JavaValue("No fill: ads are off")});
        }
    });
}

// Runs on the main loop. A video already on screen leaves the loaded mark alone, so the ad can
// still be shown later.
void SimulatedServices::show_rewarded() {
    if (m_cards->showing()) return;
    {
        std::lock_guard lock(m_mutex);
        if (!m_rewarded_loaded) {
            log::info("Services (simulated): no rewarded video loaded");
            return;
        }
        m_rewarded_loaded = false;
    }
    m_cards->show_video("Rewarded video", m_config.rewarded_seconds, [this](bool finished) {
        std::shared_ptr<JavaProxy> listener;
        {
            std::lock_guard lock(m_mutex);
            listener = m_rewarded_listener;
        }
        // One of two events is sent, without arguments: "onRewarded" when the card says the video
        // finished, the other when it was closed early.
        if (listener) report(listener, finished ? "onRewarded" : "onVideoCloseWithOutRewarded", {}, 0.0f);
    });
}

// The proxy must not be null, as it is used unchecked on the library's thread; callers test it
// first. Sharing ownership keeps it alive until the call runs, even if the listener is replaced
// meanwhile.
void SimulatedServices::report(std::shared_ptr<JavaProxy> proxy, std::string method, std::vector<JavaValue> args,
                               float delay) {
    m_thread->post(seconds(delay), [proxy = std::move(proxy), method = std::move(method), args = std::move(args)] {
        proxy->invoke(method, args);
    });
}

// May be called from either thread. The flag is raised under the same lock as the push, so it
// cannot disagree with the list once the lock is free.
void SimulatedServices::on_main_loop(std::function<void()> fn) {
    std::lock_guard lock(m_mutex);
    m_main_loop.push_back(std::move(fn));
    m_main_loop_any.store(true, std::memory_order_release);
}

void SimulatedServices::pump() {
    // A flag raised just after this check is not lost: the work stays in the list and runs at the
    // next frame.
    if (!m_main_loop_any.load(std::memory_order_acquire)) return;  // most frames: nothing handed over
    std::vector<std::function<void()>> due;
    {
        std::lock_guard lock(m_mutex);
        // The work runs after the lock is released because it locks m_mutex itself. Anything it
        // queues goes into the emptied list and waits for the next pump().
        due.swap(m_main_loop);
        m_main_loop_any.store(false, std::memory_order_relaxed);
    }
    for (auto& fn : due) fn();
}

// Waits for the thread only, not for main-loop work it has queued. With zero delays a
// "loadAndShowAds" is loaded once this returns, but its card appears at the next pump().
void SimulatedServices::settle() { m_thread->wait_idle(); }

bool SimulatedServices::showing() const { return m_cards->showing(); }

// A placement never loaded gives false, the same as one whose ad was already shown.
bool SimulatedServices::is_loaded(const std::string& placement) const {
    std::lock_guard lock(m_mutex);
    auto it = m_loaded.find(placement);
    return it != m_loaded.end() && it->second;
}

// Affects interstitial and rewarded loads asked for from now on; those already waiting keep the
// value they read, and ads already loaded can still be shown.
void SimulatedServices::set_ads_enabled(bool enabled) {
    std::lock_guard lock(m_mutex);
    m_config.ads_enabled = enabled;
}

}  // namespace engine
