// The glue of the menu.
#include "shell/demo_script.h"

#include "engine/core/handle.h"
#include "engine/core/ref_map.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/io/asset_loader.h"
#include "engine/io/log.h"
#include "engine/platform/device.h"
#include "engine/render/sprite.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "menu/controll_menu.h"
#include "sdk/api/interstitial_ad_control.h"
#include "sdk/constant_sdk.h"
#include "sdk/sdk_settings.h"
#include "shell/pause_reporting.h"

using SDK::Api::AdListenerEventAgr;
using SDK::Api::InterstitialAdControl;

namespace {
constexpr int k_buttons = 3;
}

void DemoScript::on_start() {
    isLoaded = false;
    if (ConstantSdk::sdkControl) {
        const std::string rating = ConstantSdk::sdkControl->getRatingDialog();
        engine::log::info(rating.empty() ? std::string("Không ép rate") : "Content Rate : " + rating);
    } else {
        engine::log::warning("DemoScript: no services control; the splash did not run");
    }
    interAdControl = std::make_shared<InterstitialAdControl>();
    interAdControl->setAdListener();
    engine::Handle<DemoScript> self(this);
    auto hand_over = [inbox = m_inbox, self](void (DemoScript::*handler)(const AdListenerEventAgr&)) {
        return [inbox, self, handler](InterstitialAdControl&, const AdListenerEventAgr& arg) {
            inbox->post([self, handler, arg] {
                if (DemoScript* demo = self.get()) (demo->*handler)(arg);
            });
        };
    };
    interAdControl->AdLoaded.add(hand_over(&DemoScript::HandleAdLoaded));
    interAdControl->AdError.add(hand_over(&DemoScript::onAdError));
    interAdControl->loadAds("game_over");

    const std::size_t entries = ConstantSdk::listMoreApp ? ConstantSdk::listMoreApp->size() : 0;
    engine::log::info("Moregame " + std::to_string(entries));
    for (int i = 0; i < k_buttons; ++i) {
        if (i < static_cast<int>(entries))
            start_routine(download_icon(i, (*ConstantSdk::listMoreApp)[static_cast<std::size_t>(i)].icon));
        engine::Image* image = button_image(i);
        engine::Button* button = image ? image->object()->get_component<engine::Button>() : nullptr;
        if (!button) continue;
        // The address is looked up at the click, so a list that changes meanwhile is followed.
        button->on_click.add([self, i] {
            if (DemoScript* demo = self.get()) demo->OnClickMoregame(demo->more_game_address(i));
        });
    }
}

std::string DemoScript::more_game_address(int index) const {
    const auto& list = ConstantSdk::listMoreApp;
    if (list && index < static_cast<int>(list->size())) return (*list)[static_cast<std::size_t>(index)].url;
    // A list shorter than three (or none): the remaining buttons open the built-in apps' store pages.
    return "market://details?id=" + SDK::settings().ids.fallback_apps[static_cast<std::size_t>(index)];
}

engine::Image* DemoScript::button_image(int index) const {
    switch (index) {
        case 0: return btn_mg1;
        case 1: return btn_mg2;
        case 2: return btn_mg3;
        default: return nullptr;
    }
}

engine::Routine DemoScript::download_icon(int index, std::string address) {
    auto request = engine::asset_loader().load_picture(address);
    co_await engine::wait_load(request);
    // A failed download keeps the button's own picture rather than an empty one.
    if (!request->ok() || request->picture().width == 0) {
        engine::log::warning("More apps: icon " + address + " not loaded: " + request->error());
        co_return;
    }
    if (engine::Image* image = button_image(index)) {
        image->sprite = engine::Sprite::from_picture(address, request->picture());
        image->color = engine::k_white;  // the icon in its own colours, not the placeholder's tint
        engine::log::info("Lay dc data anh");
    }
}

void DemoScript::on_update() {
    m_inbox->drain();
    if (world().input.key_down(engine::Key::Escape)) on_back_key();
}

void DemoScript::on_back_key() {
    if (ConstantSdk::sdkControl && ConstantSdk::sdkControl->isExitAdsLoad()) {
        ConstantSdk::sdkControl->showExitAds();
        return;
    }
    world().request_quit();
}

void DemoScript::on_app_pause(bool paused) { report_app_pause(paused); }
void DemoScript::on_app_quit() { report_app_quit(); }

void DemoScript::remap(const engine::RefMap& map) {
    map.remap(btn_mg1);
    map.remap(btn_mg2);
    map.remap(btn_mg3);
}

void DemoScript::gamePlayOnclick() {
    if (isLoaded && interAdControl)
        interAdControl->showAds("game_over");
    else
        engine::log::info("Load Ads Game_over error ");
}

void DemoScript::ShowTimeAds() {
    if (interAdControl) interAdControl->showTimeAds();
}

void DemoScript::RateGame() {
    if (!ConstantSdk::sdkControl) return;
    ConstantSdk::sdkControl->LogEventFirebase("Rate_button", "Click_button");
    if (!ConstantSdk::sdkControl->RateGame()) report_not_opened("the store page");
}

void DemoScript::report_not_opened(const std::string& what) {
    engine::log::error("Could not open " + what + ": no browser or store app started");
    if (ControllMenu* menu = ControllMenu::Instance.get())
        menu->show_message("Could not open " + what + ". No browser or store app started.");
}

void DemoScript::LogEventTest() {
    if (ConstantSdk::sdkControl) ConstantSdk::sdkControl->LogEventFirebase("Level_10", "Play_game");
}

void DemoScript::OnClickMoregame(std::string url) {
    if (!engine::open_address(url)) report_not_opened("the app's page");
}

void DemoScript::ShowRewardedAd() {
    if (!engine::rewarded_ads().is_ready("rewardedVideo")) return;
    engine::Handle<DemoScript> self(this);
    engine::rewarded_ads().show("rewardedVideo", [self](engine::RewardedResult result) {
        if (DemoScript* demo = self.get()) demo->HandleShowResult(result);
    });
}

void DemoScript::HandleShowResult(engine::RewardedResult result) {
    switch (result) {
        case engine::RewardedResult::Failed: engine::log::error("The ad failed to be shown."); break;
        case engine::RewardedResult::Skipped: engine::log::info("The ad was skipped before reaching the end."); break;
        case engine::RewardedResult::Finished: engine::log::info("The ad was successfully shown."); break;
    }
}

void DemoScript::HandleAdLoaded(const AdListenerEventAgr& args) {
    if (args.param == "game_over") isLoaded = true;
}

void DemoScript::onAdError(const AdListenerEventAgr& arg) { engine::log::info("Load ads error " + arg.error); }
