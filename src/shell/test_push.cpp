// A test panel for the notifications.
#include "shell/test_push.h"

#include "engine/core/ref_map.h"
#include "engine/ui/text.h"
#include "shell/my_notification.h"

// Passes the panel's actions straight on to MyNotification and keeps no state beyond the text
// field it writes to. The two senders differ in their texts, the fourth argument and the callBack
// string.
void TestPush::OnPushClick() {
    MyNotification::SendPush("This is tittle", "Day la mo ta cua noti", 5, false, "normal noti");
}

void TestPush::OnPushSpecialClick() {
    MyNotification::SendPush("This is tittle1", "Day la mo ta cua noti1", 5, true, "special noti");
}

void TestPush::OnCalcelDisplay() { MyNotification::CancelAllDisplayNotification(); }
void TestPush::OnCancelPlanNoti() { MyNotification::CancelAllScheduleNotification(); }

void TestPush::OnGetCallBack() {
    // With no text field assigned, the callback is not even read.
    if (textCallBack) textCallBack->set_text("Call back: " + MyNotification::GetNotificationCallback());
}

void TestPush::remap(const engine::RefMap& map) { map.remap(textCallBack); }
