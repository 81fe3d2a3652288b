// The privacy label of the splash.
#include "shell/privacy_policy.h"

#include "engine/core/ref_map.h"
#include "engine/core/scene_object.h"
#include "engine/platform/device.h"
#include "sdk/sdk_settings.h"

// Opens the settings' privacy page on Policy(), while Enter() and Exit() switch the label between
// full and 0.9 scale, doing nothing if no label is set.
void PrivacyPolicy::Policy() { engine::open_address(SDK::settings().ids.privacy_page); }

void PrivacyPolicy::Enter() {
    if (Policytxt) Policytxt->set_local_scale({1.0f, 1.0f, 1.0f});
}

void PrivacyPolicy::Exit() {
    if (Policytxt) Policytxt->set_local_scale({0.9f, 0.9f, 0.9f});
}

void PrivacyPolicy::remap(const engine::RefMap& map) { map.remap(Policytxt); }
