// Local notifications through the Android notification plugin.
#include "shell/my_notification.h"

#include <exception>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/io/json.h"
#include "engine/io/log.h"
#include "engine/io/prefs.h"
#include "engine/platform/random.h"
#include "sdk/sdk_settings.h"

namespace {

// Schedules and cancels notifications by calling static methods of a Java plugin class, and keeps
// the identifiers in the prefs store so that a later launch can still cancel them. SendPush() adds
// an identifier to that record, and CancelAllScheduleNotification() rewrites it with what is left.
// set_up() supplies the activity and plugin class that these calls share, and guarded() turns a
// plugin exception into a log line.
constexpr const char* k_extra = "call_back";

// A plugin failure is one error line; the schedule of a launch must not stop the splash.
template <class Fn>
void guarded(const char* what, Fn&& fn) {
    // What fn did before it threw stays done, so callers read their result from variables captured
    // by reference.
    try {
        fn();
    } catch (const std::exception& e) {
        engine::log::error(std::string("Notifications: ") + what + " failed: " + e.what());
    }
}

}  // namespace

NotificationData NotificationData::GetInstance() {
    NotificationData data;
    const std::string text = engine::prefs().get_string(k_key, "");
    if (text.empty()) return data;
    std::string why;
    const auto root = engine::json::parse(text, &why);
    // The default iterator is only a placeholder: the next condition tests for an object first, so
    // it is never compared with end().
    auto ids = root && root->is_object() ? root->find("notificationID") : nlohmann::json::const_iterator{};
    if (!root || !root->is_object() || ids == root->end() || !ids->is_array()) {
        engine::log::warning(fmt::format("Notifications: the stored identifiers are unreadable{}; starting from none",
                                         why.empty() ? "" : " (" + why + ")"));
        return data;
    }
    // Entries that are not integers are dropped without a warning, and the rest are kept.
    for (const auto& id : *ids)
        if (id.is_number_integer()) data.notificationID.push_back(id.get<std::int32_t>());
    return data;
}

void NotificationData::SaveInstance() const { engine::prefs().set_string(k_key, ToJson()); }

std::string NotificationData::ToJson() const {
    nlohmann::ordered_json j;
    j["notificationID"] = notificationID;
    return j.dump();
}

// Clearing the activity is what makes the next set_up() fetch both handles again.
void MyNotification::forget_handles() {
    activity = {};
    pluginActivity = {};
    s_bridge = nullptr;
}

engine::JavaBridge& MyNotification::set_up() {
    engine::JavaBridge& bridge = engine::java_bridge();
    // The bridge's address is compared too, because handles obtained from one bridge must not be
    // used with another.
    if (activity.is_null() || s_bridge != &bridge) {
        s_bridge = &bridge;
        activity = bridge.current_activity();
        pluginActivity = bridge.find_class(SDK::settings().ids.notification_plugin_class);
    }
    return bridge;
}

engine::JavaObject MyNotification::application_context(engine::JavaBridge& bridge) {
    return bridge.call(activity, "getApplicationContext").as_object();
}

void MyNotification::SendPush(const std::string& title, const std::string& des, int timeDelay, bool isSpecial,
                              const std::string& callBack) {
    // 0 .. 2^31 - 2: the top of the range is never drawn.
    const std::int32_t id = engine::random().range(0, 2147483647);
    // The identifier is stored before the plugin is called. If scheduling throws, the record holds
    // one identifier too many, which a later cancel goes through; the other order could leave a
    // scheduled notification that nothing can cancel.
    NotificationData data = NotificationData::GetInstance();
    data.notificationID.push_back(id);
    data.SaveInstance();
    guarded("scheduling", [&] {
        engine::JavaBridge& bridge = set_up();
        engine::JavaObject context = application_context(bridge);
        bridge.call_static(pluginActivity, isSpecial ? "startSpecial" : "start",
                           {context, id, title, des, std::int32_t{1}, static_cast<std::int32_t>(timeDelay), callBack});
    });
}

void MyNotification::CancelAllDisplayNotification() {
    guarded("clearing", [&] {
        engine::JavaBridge& bridge = set_up();
        bridge.call_static(pluginActivity, "clearAllNotification", {application_context(bridge)});
    });
}

bool MyNotification::CancelAllScheduleNotification() {
    NotificationData data = NotificationData::GetInstance();
    // An identifier whose cancel failed stays stored, so a later launch cancels it.
    std::vector<std::int32_t> kept;
    // Stays null when set_up() throws; the loop then makes no plugin call and keeps every
    // identifier.
    engine::JavaBridge* bridge = nullptr;
    guarded("cancelling", [&] { bridge = &set_up(); });
    for (std::int32_t id : data.notificationID) {
        bool cancelled = false;
        // Each identifier has its own guard, so one failure does not stop the others. With 5, 7
        // and 9 stored and the call for 7 throwing, 7 alone is written back and the result is
        // false.
        if (bridge) guarded("cancelling", [&] {
            bridge->call_static(pluginActivity, "CancelScheduledNotification", {activity, id});
            // Reached only if the call above returned without throwing.
            cancelled = true;
        });
        if (!cancelled) kept.push_back(id);
    }
    if (!kept.empty())
        engine::log::warning("Notifications: " + std::to_string(kept.size()) +
                             " scheduled notifications could not be cancelled; kept for the next launch");
    data.notificationID = std::move(kept);
    data.SaveInstance();
    return data.notificationID.empty();
}

std::string MyNotification::GetNotificationCallback() {
    std::string text;
    guarded("reading the launch extra", [&] {
        // Works from the activity current now, not the kept handle, and leaves the kept handles
        // alone.
        engine::JavaBridge& bridge = engine::java_bridge();
        engine::JavaObject intent = bridge.call(bridge.current_activity(), "getIntent").as_object();
        if (intent.is_null() || !bridge.call(intent, "hasExtra", {k_extra}).as_bool()) return;
        text = bridge.call(intent, "getStringExtra", {k_extra}).as_string();
        // Removing the extra makes a second call return "". The text is already read by then, so a
        // failure here still returns it.
        bridge.call(intent, "removeExtra", {k_extra});
    });
    return text;
}
