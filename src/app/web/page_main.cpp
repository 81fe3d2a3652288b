// main() of the page: the query, the record's store, the backend, the autoplayer, the animation frames.
//   ?autoplay&song=N[&miss=K][&decline][&ball=B][&ads=off]
// The page tells the outside what it shows in window.tumbleroo.state (and the autoplay summary in
// window.tumbleroo.summary).
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/autoplayer.h"
#include "app/game_app.h"
#include "app/touch_sink.h"
#include "data/database.h"
#include "engine/audio/audio_player.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/io/log.h"
#include "engine/io/prefs.h"
#include "engine/simulated/ad_cards.h"
#include "engine/simulated/services_host.h"
#include "engine/ui/ui_events.h"
#include "engine/web/page_js.h"
#include "engine/web/web_audio_output.h"
#include "engine/web/web_backend.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "gameplay/game_manager.h"
#include "gameplay/game_ui.h"
#include "menu/controll_menu.h"
#include "menu/thanh_song.h"
#include "sdk/sdk_settings.h"

namespace {

// Where the record lives: a folder of the page's file system kept in IndexedDB.
constexpr const char* k_data_dir = "/data";

// "?autoplay&song=3&ads=off" as name -> value ("" for a name alone).
std::map<std::string, std::string> read_query(std::string query) {
    std::map<std::string, std::string> out;
    if (query.starts_with("?")) query.erase(0, 1);
    std::size_t start = 0;
    while (start <= query.size()) {
        std::size_t end = query.find('&', start);
        if (end == std::string::npos) end = query.size();
        const std::string part = query.substr(start, end - start);
        if (!part.empty()) {
            const std::size_t eq = part.find('=');
            out[part.substr(0, eq)] = eq == std::string::npos ? "" : part.substr(eq + 1);
        }
        start = end + 1;
    }
    return out;
}

std::optional<int> whole_number(const std::map<std::string, std::string>& q, const std::string& name) {
    auto it = q.find(name);
    if (it == q.end() || it->second.empty() || it->second.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::atoi(it->second.c_str());
}

AppOptions page_options() {
    char* raw = tr_query();
    const auto q = read_query(raw);
    std::free(raw);
    AppOptions o;
    o.autoplay = q.contains("autoplay");
    o.song = whole_number(q, "song").value_or(0);
    o.miss = whole_number(q, "miss");
    o.ball = whole_number(q, "ball");
    o.decline = q.contains("decline");
    o.ads = !(q.contains("ads") && q.at("ads") == "off");
    o.data_dir = k_data_dir;
    return o;
}

struct Page {
    AppOptions options;
    std::unique_ptr<GameApp> app;
    std::unique_ptr<engine::WebBackend> web;
    std::unique_ptr<engine::SimulatedServicesHost> simulated;
    std::unique_ptr<BackendTouches> touches;
    std::optional<Autoplayer> player;
    bool summary_published = false;
    double last_save_ms = 0.0;
    std::filesystem::file_time_type synced_write{};
    long long frames = 0;
};
Page* g_page = nullptr;

// The latest change of a file in the data folder.
std::filesystem::file_time_type newest_write() {
    std::error_code ec;
    std::filesystem::file_time_type newest{};
    for (auto it = std::filesystem::recursive_directory_iterator(k_data_dir, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file(ec)) newest = std::max(newest, it->last_write_time(ec));
    }
    return newest;
}

bool shown(const engine::SceneObject* o) { return o && o->active_in_hierarchy(); }

// The PLAY button of the topmost row on screen that has one, in the page's CSS pixels (tests tap it).
std::optional<glm::vec2> play_button(const Page& page) {
    ControllMenu* m = ControllMenu::Instance.get();
    if (!m || !shown(m->object())) return std::nullopt;
    std::optional<glm::vec2> best;
    for (engine::SceneObject* content : {m->contentUS, m->contentKPOP, m->contentEDM, m->contentVPOP, m->contentMySongs}) {
        if (!shown(content)) continue;
        for (auto& child : content->children()) {
            auto* row = child->get_component<thanhSong>();
            if (!row || !shown(row->btnType[0])) continue;
            const glm::vec2 at = engine::UiEvents::screen_center_of(*row->btnType[0]);
            const auto& screen = page.web->world().screen;
            if (at.x < 0 || at.y < 0 || at.x > screen.width || at.y > screen.height * 0.8f) continue;
            if (!best || at.y > best->y) best = at;
        }
    }
    if (!best) return std::nullopt;
    return page.web->to_page(*best);
}

// The first button under `holder` other than `skip`.
engine::Button* first_button(engine::SceneObject* holder, engine::SceneObject* skip) {
    if (!shown(holder) || holder == skip) return nullptr;
    if (auto* button = holder->get_component<engine::Button>()) return button;
    for (auto& child : holder->children())
        if (auto* button = first_button(child.get(), skip)) return button;
    return nullptr;
}

void publish_state(Page& page) {
    nlohmann::json s;
    engine::World& world = page.web->world();
    s["scene"] = world.active_scene() ? world.active_scene()->name() : "";
    s["frames"] = page.web->frames_drawn();
    s["paused"] = page.web->app_paused();
    s["audio_running"] = engine::WebAudioOutput::running();
    Game_Manager* gm = Game_Manager::Find();
    s["playing"] = gm && gm->audio && gm->audio->is_playing();
    s["song_time"] = gm && gm->audio ? gm->audio->time() : 0.0;
    s["diamonds"] = database::Instance ? database::Instance->dataConfig.diamond : -1;
    s["unsaved"] = engine::prefs().has_unsaved_changes();
    s["menu"] = ControllMenu::Instance && shown(ControllMenu::Instance->object());
    if (auto at = play_button(page)) s["play_button"] = {at->x, at->y};
    if (Game_UI* ui = Game_UI::Find()) {
        s["revival"] = shown(ui->pn_revival);
        s["results"] = shown(ui->pn_endgame);
        // The score as counted and as the HUD shows it.
        s["score"] = ui->Score;
        s["score_text"] = ui->txtScore_curent ? ui->txtScore_curent->text() : "";
        if (engine::Button* revive = first_button(ui->pn_revival, ui->btn_norevival)) {
            const glm::vec2 at = page.web->to_page(engine::UiEvents::screen_center_of(*revive->object()));
            s["revive_button"] = {at.x, at.y};
        }
    }
    // The "×" of an ad card on screen.
    for (engine::AdCards* cards : {&page.simulated->services().cards(), &page.simulated->rewarded().cards()}) {
        if (engine::SceneObject* close = cards->showing() ? cards->close_button() : nullptr) {
            const glm::vec2 at = page.web->to_page(engine::UiEvents::screen_center_of(*close));
            s["ad_close"] = {at.x, at.y};
        }
    }
    tr_publish_state(s.dump().c_str());
}

EM_BOOL animation_frame(double now_ms, void*) {
    Page& page = *g_page;
    page.web->frame(now_ms);
    if (page.player && !page.web->app_paused()) {
        page.player->after_frame();
        if (page.player->finished() && !page.summary_published) {
            page.summary_published = true;
            page.app->flush();
            tr_publish_summary(page.player->summary().to_json().c_str());
        }
    }
    // A closed or reloaded tab gets no last word: once a second the record is written when it changed, and
    // whatever reached the data folder (the record, the notifications' schedule) goes to the store.
    if (now_ms - page.last_save_ms > 1000.0) {
        page.last_save_ms = now_ms;
        if (database::Instance) database::Instance->save_record();
        if (engine::prefs().has_unsaved_changes()) page.app->flush();
        if (const auto written = newest_write(); written != page.synced_write) {
            page.synced_write = written;
            tr_data_sync();
        }
    }
    publish_state(page);
    return EM_TRUE;
}

void start_game() {
    Page& page = *g_page;
    page.app = std::make_unique<GameApp>(page.options);
    page.web = std::make_unique<engine::WebBackend>();
    page.web->open();
    // The simulated ad network and services library answer on the Java bridge like the real one; `ads=off`
    // makes every video "not ready" and every interstitial fail.
    page.simulated = std::make_unique<engine::SimulatedServicesHost>(page.web->world(), page.options.ads,
                                                                     page.app->simulated_services_config(false));
    if (page.app->settings_ok()) SDK::settings().client_kind = SDK::ClientKind::Android;
    page.web->on_paused = [&page](bool) { publish_state(page); };
    page.app->start(page.web->world());
    page.touches = std::make_unique<BackendTouches>(*page.web);
    if (page.options.autoplay)
        page.player.emplace(page.web->world(), *page.touches,
                            AutoplayPlan{page.options.song, page.options.miss, page.options.decline, page.options.ball},
                            &page.simulated->services().cards());
    emscripten_request_animation_frame_loop(animation_frame, nullptr);
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void tr_data_ready(int ok) {
    if (!ok) engine::log::error("Record: the browser's store cannot be read: progress is kept for this visit only");
    start_game();
}

int main() {
    g_page = new Page;
    g_page->options = page_options();
    tr_data_mount(k_data_dir);
    // The game starts once the record has been read from the store (tr_data_ready).
    return 0;
}
