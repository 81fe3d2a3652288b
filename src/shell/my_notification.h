// Local notifications through the Android notification plugin, and the stored identifiers of those scheduled.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/platform/java_bridge.h"

// The identifiers of every notification scheduled and not yet cancelled, oldest first, kept in the prefs
// store under "notification_data" as {"notificationID":[...]}.
class NotificationData {
public:
    static constexpr const char* k_key = "notification_data";

    std::vector<std::int32_t> notificationID;

    // The stored record, or an empty one for a missing, empty or unreadable value (the last with a warning).
    static NotificationData GetInstance();
    void SaveInstance() const;
    std::string ToJson() const;
};

// The thin static layer over the plugin class named by the settings' notification_plugin_class.
class MyNotification {
public:
    // Schedules one notification timeDelay seconds from now; callBack comes back as the launch extra
    // "call_back" when the player opens the app from it.
    static void SendPush(const std::string& title, const std::string& des, int timeDelay, bool isSpecial,
                         const std::string& callBack);
    // Removes the app's notifications that are showing now.
    static void CancelAllDisplayNotification();
    // Cancels every stored identifier; the stored list keeps those the plugin failed to cancel. True when
    // none is left.
    static bool CancelAllScheduleNotification();
    // The callBack of the notification that launched the app, once; "" when there is none.
    static std::string GetNotificationCallback();

    // Forgets the handles below, so the next call reads them again (the end of an app run, a test's restart).
    static void forget_handles();

    // Read once, then kept for the app run (made again if the app switches to another bridge).
    static inline engine::JavaObject activity;
    static inline engine::JavaClass pluginActivity;

private:
    static engine::JavaBridge& set_up();
    static engine::JavaObject application_context(engine::JavaBridge& bridge);
    static inline engine::JavaBridge* s_bridge = nullptr;
};
