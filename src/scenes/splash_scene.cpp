// The splash scene: logo, title, privacy label, the no-network popup and the start-up of the services.
#include "scenes/splash_scene.h"

#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/render/sprite.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_build.h"
#include "shell/debugger_window.h"
#include "shell/privacy_policy.h"
#include "shell/shining.h"
#include "shell/spl_page_control.h"

using engine::Color;
using engine::SceneObject;
using engine::ui::element;
using engine::ui::full_screen;
using engine::ui::image;
using engine::ui::text;

namespace {

const Color k_night{0.05f, 0.06f, 0.16f, 1.0f};
const Color k_dim{0.02f, 0.03f, 0.08f, 0.80f};
const Color k_card{0.13f, 0.15f, 0.30f, 1.0f};
const Color k_mint{0.20f, 0.80f, 0.55f, 1.0f};
const Color k_soft{0.80f, 0.84f, 1.0f, 1.0f};

// The popup a watchdog shows: a message and the start button, over a backdrop that catches taps.
engine::Button* build_popup(SceneObject* canvas, SceneObject*& popup) {
    popup = full_screen(canvas, "popupNetwork");
    image(popup, nullptr, k_dim, true);
    SceneObject* card = element(popup, "card", {0.5f, 0.5f}, {0.0f, 0.0f}, {440.0f, 320.0f});
    image(card, nullptr, k_card, true);
    text(element(card, "txt_message", {0.5f, 1.0f}, {0.0f, -70.0f}, {420.0f, 40.0f}),
         "No connection to the game services.", 26.0f, k_soft);
    text(element(card, "txt_message2", {0.5f, 1.0f}, {0.0f, -115.0f}, {420.0f, 40.0f}), "You can still play.", 26.0f,
         k_soft);
    SceneObject* start = element(card, "btnStartGame", {0.5f, 0.0f}, {0.0f, 75.0f}, {260.0f, 80.0f});
    image(start, nullptr, k_mint, true);
    text(full_screen(start, "Text"), "START", 36.0f, engine::k_white, true);
    return start->add_component<engine::Button>();
}

}  // namespace

void build_splash_scene(engine::Scene& scene) {
    SceneObject* canvas = scene.create_object("Canvas_Splash");
    canvas->add_component<engine::Canvas>()->sort_order = 20;
    image(full_screen(canvas, "BG"), nullptr, k_night, true);

    SceneObject* logo = element(canvas, "Logo", {0.5f, 0.5f}, {0.0f, 120.0f}, {256.0f, 256.0f});
    image(logo, engine::Sprite::load("pictures/icon.png"), engine::k_white);
    // The shine sweeps the logo over and over while the services start: the splash is seen to be working.
    auto* shine = logo->add_component<Shining>();
    shine->shiningTime = 1.2f;
    shine->waitForSeconds = 1.0f;
    shine->width = 0.25f;
    text(element(canvas, "txt_title", {0.5f, 0.5f}, {0.0f, -60.0f}, {500.0f, 80.0f}), "Tumbleroo", 64.0f,
         engine::k_white, true);
    text(element(canvas, "txt_loading", {0.5f, 0.5f}, {0.0f, -130.0f}, {500.0f, 40.0f}), "Starting the music...", 26.0f,
         k_soft);

    SceneObject* privacy = element(canvas, "Policytxt", {0.5f, 0.0f}, {0.0f, 50.0f}, {320.0f, 44.0f});
    image(privacy, nullptr, {1.0f, 1.0f, 1.0f, 0.0f}, true);
    text(full_screen(privacy, "Text"), "Privacy policy", 24.0f, k_soft);
    privacy->set_local_scale({0.9f, 0.9f, 0.9f});
    auto* policy = privacy->add_component<PrivacyPolicy>();
    policy->Policytxt = privacy;
    auto* privacy_button = privacy->add_component<engine::Button>();
    privacy_button->on_click.add(policy, &PrivacyPolicy::Policy);
    privacy_button->on_pointer_enter.add(policy, &PrivacyPolicy::Enter);
    privacy_button->on_pointer_exit.add(policy, &PrivacyPolicy::Exit);

    SceneObject* popup = nullptr;
    engine::Button* start = build_popup(canvas, popup);

    // Added last so the popup and its button stand when the controller is created.
    auto* control = canvas->add_component<splPageControl>();
    control->popupNetwork = popup;
    control->btnStartGame = start;

    // The log window collects for the whole app run; it opens on its key, not by itself.
    scene.create_object("DebuggerWindow")->add_component<DebuggerWindow>()->AutoShow = false;
}
