// The autoplayer's walk past the splash and through the menu: the ball shop, the song's tab, scrolling to its row, unlocking it and
// starting it, all by touches on what the screen shows.
#include <algorithm>
#include <cmath>

#include "app/autoplayer.h"
#include "data/database.h"
#include "data/my_songs.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/simulated/ad_cards.h"
#include "engine/ui/button.h"
#include "engine/ui/scroll_list.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_events.h"
#include "engine/ui/ui_rect.h"
#include "menu/controll_menu.h"
#include "menu/shop_ball_controll.h"
#include "menu/sync_calibration.h"
#include "menu/thanh_song.h"
#include "shell/spl_page_control.h"

namespace {

// Frames to let the menu settle after a touch (a row's first frame, a list's layout, a video's result).
constexpr int k_settle = 3;
// A locked row whose video or purchase shows no result in this many frames stays locked.
constexpr int k_unlock_timeout = 50 * 30;
constexpr int k_drag_frames = 8;
constexpr int k_hold_frames = 12;  // a finger held still before it lifts: the list does not coast on
constexpr int k_max_splash_frames = 50 * 20;

bool shown(const engine::SceneObject* o) { return o && o->active_in_hierarchy(); }

engine::Rect screen_rect(const engine::SceneObject& o) {
    auto* r = o.get_component<engine::UiRect>();
    return r ? r->screen_rect() : engine::Rect{};
}

// The song's list view, its container and its tab, by the song's genre in the record.
struct GenreList {
    engine::SceneObject* view = nullptr;
    engine::SceneObject* content = nullptr;
    const char* tab = nullptr;
};

GenreList genre_of(const ControllMenu& m, const std::string& genre) {
    if (genre == "US") return {m.ObjUSSongs, m.contentUS, "US"};
    if (genre == "KPOP") return {m.ObjKPOPSongs, m.contentKPOP, "KPOP"};
    if (genre == "EDM") return {m.ObjEDMSongs, m.contentEDM, "EDM"};
    if (genre == "VPOP") return {m.ObjVPOPSongs, m.contentVPOP, "VPOP"};
    if (genre == my_songs::k_genre) return {m.ObjMySongs, m.contentMySongs, "MY SONGS"};
    return {};
}

}  // namespace

void Autoplayer::observe_scenes_and_menu() {
    // A new scene may take the memory of the one it replaced: a change of either counts as a load.
    if (engine::Scene* scene = m_world.active_scene();
        scene && (scene != m_last_scene || m_scenes_loaded.empty() || scene->name() != m_scenes_loaded.back())) {
        m_last_scene = scene;
        m_scenes_loaded.push_back(scene->name());
    }
    ControllMenu* menu = ControllMenu::Instance.get();
    const bool now = menu && shown(menu->object());
    if (now && !m_menu_was_shown) ++m_menu_shown;
    m_menu_was_shown = now;
}

void Autoplayer::locked_out() {
    m_phase = Phase::Locked;
    m_stuck_reason = "song " + std::to_string(m_plan.song) + " is locked and cannot be unlocked now";
}

bool Autoplayer::tap(engine::SceneObject* holder) {
    if (!shown(holder)) return false;
    const glm::vec2 at = engine::UiEvents::screen_center_of(*holder);
    engine::Button* button = m_world.ui_events().find_button_at(at);
    if (!button || button->object() != holder) return false;
    m_touches.finger_down(at);
    m_script.push_back({TouchStep::Up, at});
    m_settle_frames = k_settle;
    return true;
}

bool Autoplayer::close_panels() {
    ControllMenu* m = ControllMenu::Instance.get();
    if (!m) return false;
    for (engine::SceneObject* panel : {m->panelOutOF, m->pn_noINternet, m->Pn_comingsoon}) {
        if (shown(panel)) {
            tap(panel->find_path("card/btn_close"));
            return true;
        }
    }
    return false;
}

bool Autoplayer::scroll_into_view(engine::ScrollList& list, engine::SceneObject& target, glm::vec2 band) {
    if (list.is_coasting()) return false;
    const float y = screen_rect(target).center().y;
    const float margin = 8.0f;
    if (y >= band.x + margin && y <= band.y - margin) return true;
    const engine::Rect view = screen_rect(*list.object());
    const float middle = (band.x + band.y) * 0.5f;
    // Positive: the target is below the band, so the finger pushes the rows up.
    float push = std::clamp(middle - y, -(band.y - band.x) * 0.4f, (band.y - band.x) * 0.4f);
    if (std::abs(push) < 1.0f) return true;
    const bool at_end = push > 0.0f ? list.scroll_offset() >= list.max_scroll() : list.scroll_offset() <= 0.0f;
    if (at_end) return true;  // as far as it goes: the target is as much in view as it can be
    const glm::vec2 from{view.center().x, std::clamp(middle - push * 0.5f, view.min.y + 4.0f, view.max.y - 4.0f)};
    // Beyond the drag threshold in the first move, so the list takes the touch at once.
    m_touches.finger_down(from);
    for (int i = 1; i <= k_drag_frames; ++i)
        m_script.push_back({TouchStep::Move, from + glm::vec2(0.0f, push * static_cast<float>(i) / k_drag_frames)});
    for (int i = 0; i < k_hold_frames; ++i) m_script.push_back({TouchStep::Move, from + glm::vec2(0.0f, push)});
    m_script.push_back({TouchStep::Up, from + glm::vec2(0.0f, push)});
    m_settle_frames = k_settle;
    return false;
}

void Autoplayer::walk_splash() {
    splPageControl* splash = m_world.find_active_component<splPageControl>();
    if (!splash) {
        m_phase = Phase::Menu;
        m_wait_frames = 0;
        return;
    }
    // The watchdogs give up after 7 s; twenty seconds on the splash is a fault.
    if (m_wait_frames > k_max_splash_frames) return stuck("the splash did not move on within 20 s");
    if (shown(splash->popupNetwork) && splash->btnStartGame) tap(splash->btnStartGame->object());
}

bool Autoplayer::close_ad_card() {
    if (!m_cards || !m_cards->showing()) return false;
    lift();
    if (engine::SceneObject* close = m_cards->close_button()) {
        const glm::vec2 at = engine::UiEvents::screen_center_of(*close);
        m_touches.finger_down(at);
        m_script.push_back({TouchStep::Up, at});
    }
    return true;
}

void Autoplayer::walk_menu() {
    ControllMenu* m = ControllMenu::Instance.get();
    if (!m || !shown(m->object())) return;
    if (m_settle_frames > 0) {
        --m_settle_frames;
        return;
    }
    if (shown(m->LoadingGame)) {
        m_phase = Phase::Loading;
        m_wait_frames = 0;
        return;
    }
    if (m_menu_step == MenuStep::Calibrate) {
        if (!m_plan.calibrate) {
            m_menu_step = MenuStep::Shop;
        } else if (walk_calibration()) {
            m_phase = Phase::Done;
        }
        return;
    }
    if (m_menu_step == MenuStep::Shop) {
        if (m_shop_done || walk_shop()) m_menu_step = MenuStep::Tab;
        return;
    }
    walk_row();
}

bool Autoplayer::walk_calibration() {
    ControllMenu* m = ControllMenu::Instance.get();
    engine::SceneObject* panel = m->object()->find_path("SyncCalibration");
    SyncCalibration* sync = SyncCalibration::Instance.get();
    if (!shown(panel) || !sync) {
        if (m_sync_opened) {
            m_calibrated_ms = SyncCalibration::last_audio_offset_ms;
            return true;
        }
        if (close_panels()) return false;
        m_sync_opened = tap(m->object()->find_path("MenuScroll/MenuContent/Header/btn_sync"));
        if (!m_sync_opened) stuck("the sync button is not on screen");
        return false;
    }
    if (sync->step() == SyncCalibration::Step::Sliding) {
        tap(panel->find_path("Sliding/btn_done"));
        return false;
    }
    // What is heard now of the click track, and when its next click will be: a press placed exactly there,
    // inside the coming frame, as a player's thumb meets the click between two frames.
    const double step = m_world.time.unscaled_delta_time;
    const double heard = sync->clock() - m_world.time.clock_lead;
    const double next = std::ceil(heard / SyncCalibration::k_period) * SyncCalibration::k_period;
    const double until = next - heard;
    if (step <= 0.0 || until >= step) return false;
    const glm::vec2 at = engine::UiEvents::screen_center_of(*panel->find_child("pad"));
    m_touches.finger_down_ago(at, step - until);
    m_script.push_back({TouchStep::Up, at});
    return false;
}

bool Autoplayer::walk_shop() {
    ControllMenu* m = ControllMenu::Instance.get();
    engine::SceneObject* panel = m->object()->find_path("PanelShop");
    if (!shown(panel)) {
        if (m_shop_opened) return true;  // closed again: done
        if (close_panels()) return false;
        m_shop_opened = tap(m->object()->find_path("MenuScroll/MenuContent/Header/btn_balls"));
        if (!m_shop_opened) stuck("the ball shop's button is not on screen");
        return false;
    }
    engine::SceneObject* back = panel->find_child("btn_back");
    // A message over the shop ("Out of gems", a failed video) ends the purchase: the ball stays as it is.
    if (shown(m->panelOutOF) || shown(m->pn_noINternet)) {
        close_panels();
        m_ball_bought = true;
        return false;
    }
    ShopBallControll* shop = ShopBallControll::Instance.get();
    BallItem* item = shop ? shop->GetBallitem(*m_plan.ball) : nullptr;
    if (!item) {
        tap(back);
        return false;
    }
    auto* list = panel->find_child("StoreView")->get_component<engine::ScrollList>();
    const engine::Rect view = screen_rect(*list->object());
    if (!scroll_into_view(*list, *item->object(), {view.min.y, view.max.y})) return false;
    if (shown(item->Selected) || m_ball_bought) {
        tap(back);
        return false;
    }
    if (shown(item->Select)) {
        tap(item->Select);
        return false;
    }
    if (shown(item->Buy) || shown(item->UnlockBVD)) {
        if (m_unlock_wait == 0) {
            tap(shown(item->Buy) ? item->Buy : item->UnlockBVD);
        } else if (m_unlock_wait > k_unlock_timeout) {
            m_ball_bought = true;  // the video never answered: leave the ball as it is
        }
        ++m_unlock_wait;
        return false;
    }
    tap(back);  // nothing to buy it with
    return false;
}

void Autoplayer::walk_row() {
    ControllMenu* m = ControllMenu::Instance.get();
    database* db = database::Instance.get();
    const DataSongBase* entry = db ? db->find_song_record(m_plan.song) : nullptr;
    if (!entry) return stuck("song " + std::to_string(m_plan.song) + " is not in the record");
    const GenreList genre = genre_of(*m, entry->typersong);
    if (!genre.view) return stuck("song " + std::to_string(m_plan.song) + " is in no list of the menu");

    if (m_menu_step != MenuStep::Unlocking && close_panels()) return;
    if (!shown(genre.view)) {
        m_menu_step = MenuStep::Tab;
        if (!tap(m->MenuBt->find_path(std::string("tabs/tab_") + genre.tab)))
            stuck(std::string("the ") + genre.tab + " tab is not on screen");
        return;
    }
    thanhSong* row = nullptr;
    for (auto& child : genre.content->children())
        if (auto* r = child->get_component<thanhSong>(); r && r->indexSong == m_plan.song) row = r;
    if (!row) return stuck("song " + std::to_string(m_plan.song) + " has no row");

    // The band of the list the rows show in: under the tab bar, wherever it stands.
    const engine::Rect view = screen_rect(*m->menuScroll->object());
    const float top = std::min(view.max.y, screen_rect(*m->MenuBt).min.y);
    engine::SceneObject* play = row->btnType[0];
    engine::SceneObject* video = row->btnType[1];
    engine::SceneObject* gems = row->btnType[2];
    engine::SceneObject* action = shown(play) ? play : shown(video) ? video : shown(gems) ? gems : nullptr;
    if (!scroll_into_view(*m->menuScroll, *row->object(), {view.min.y, top})) return;

    if (m_menu_step == MenuStep::Unlocking) {
        // The purchase or the video has had its answer when a message shows or the row unlocked.
        if (shown(m->panelOutOF) || shown(m->pn_noINternet)) {
            return locked_out();
        }
        if (shown(play)) {
            m_menu_step = MenuStep::Play;
        } else if (++m_unlock_wait > k_unlock_timeout) {
            locked_out();
        }
        return;
    }
    if (!action) {
        return locked_out();  // locked with no way offered to unlock it
        return;
    }
    if (action == play) {
        if (tap(play)) m_menu_step = MenuStep::Play;
        return;
    }
    if (tap(action)) {
        m_menu_step = MenuStep::Unlocking;
        m_unlock_wait = 0;
    }
}
