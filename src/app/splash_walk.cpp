// Gets a run past the splash through touches.
#include "app/splash_walk.h"

#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/simulated/ad_cards.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_events.h"
#include "shell/spl_page_control.h"

namespace {
// The watchdogs fire after 7 s; twenty seconds of game time without leaving the splash is a fault.
constexpr int k_max_frames = 50 * 20;
constexpr int k_quiet_frames = 10;
}

SplashWalk::SplashWalk(engine::World& world, TouchSink& touches, engine::AdCards* cards)
    : m_world(world), m_touches(touches), m_cards(cards) {}

void SplashWalk::tap(glm::vec2 at) {
    m_tap_at = at;
    m_touches.finger_down(at);
    m_lift_next = true;  // a click is a press and a release over the button
}

void SplashWalk::after_frame() {
    if (done()) return;
    ++m_frames;
    if (m_lift_next) {
        m_touches.finger_up(m_tap_at);
        m_lift_next = false;
        return;
    }
    if (m_cards && m_cards->showing()) {
        m_quiet_frames = 0;
        if (engine::SceneObject* close = m_cards->close_button()) tap(engine::UiEvents::screen_center_of(*close));
        return;
    }
    auto* splash = m_world.find_active_component<splPageControl>();
    if (!splash) {
        // The start-up ad is shown in the frame after the one that left the splash: wait for it a little.
        m_done = ++m_quiet_frames >= k_quiet_frames;
        return;
    }
    if (m_frames > k_max_frames) {
        m_stuck_reason = "the splash did not move on within 20 s";
        return;
    }
    if (splash->popupNetwork && splash->popupNetwork->active_in_hierarchy() && splash->btnStartGame)
        tap(engine::UiEvents::screen_center_of(*splash->btnStartGame->object()));
}
