// The menu scene, built in code: the surviving root ZedurorGame with the menu screen, its song lists and tab
// bar, the row template, the ball shop, the panels and the loading screen; the sound controller beside it.
#include "scenes/menu_scene.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "common/rota.h"
#include "engine/audio/audio_output.h"  // AudioPlayer is made here: its voice type must be complete
#include "engine/audio/audio_player.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/render/sprite.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/scroll_list.h"
#include "engine/ui/stack_layout.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "data/read_data_song.h"
#include "menu/audio_control.h"
#include "menu/controll_menu.h"
#include "menu/empty_list_note.h"
#include "menu/my_song_import.h"
#include "menu/shop_ball_controll.h"
#include "menu/thanh_song.h"
#include "scenes/menu_glue.h"
#include "scenes/sync_screen.h"
#include "scenes/ui_kit.h"
#include "shell/loading_gameplay.h"

using namespace ui_kit;
using engine::Image;
using engine::UiRect;

namespace {

using namespace menu_layout;

// Canvases of the menu, back to front; the play screen's canvas (10) draws over all of them.
constexpr int k_backdrop_order = 0;
constexpr int k_menu_order = 1;
constexpr int k_loading_order = 5;

const Color k_row_card{0.12f, 0.13f, 0.27f, 0.92f};
const Color k_frame{1.0f, 0.80f, 0.22f, 1.0f};
const Color k_heart{1.0f, 0.36f, 0.52f, 1.0f};
const Color k_tab{0.09f, 0.10f, 0.22f, 0.96f};

struct MenuBuild {
    Pictures& pictures = Pictures::shared();
    ControllMenu* menu = nullptr;
};

SceneObject* canvas_root(SceneObject* parent, std::string name, int order) {
    SceneObject* o = parent->create_child(std::move(name));
    o->add_component<engine::Canvas>()->sort_order = order;
    return o;
}

// An invisible box over a list's whole viewport: a drag that starts between the rows still scrolls it.
void catch_drags(SceneObject* viewport) { image(viewport, nullptr, {0.0f, 0.0f, 0.0f, 0.0f}, true); }

// A picture that is also a button (a heart, a disc, an icon).
engine::Button* picture_button(SceneObject* parent, std::string name, std::shared_ptr<Sprite> picture, Color color,
                               glm::vec2 anchor, glm::vec2 position, glm::vec2 size) {
    SceneObject* o = element(parent, std::move(name), anchor, position, size);
    image(o, std::move(picture), color, true);
    return o->add_component<engine::Button>();
}

// A rounded pill with an icon on its left and a number on its right (diamonds, stars).
Text* counter_pill(MenuBuild& b, SceneObject* parent, std::string name, std::shared_ptr<Sprite> icon, Color tint,
                   glm::vec2 position) {
    const glm::vec2 size{150.0f, 52.0f};
    SceneObject* pill = element(parent, std::move(name), {0.0f, 0.5f}, position, size);
    image(pill, b.pictures.box(size), palette::k_ghost);
    image(element(pill, "icon", {0.0f, 0.5f}, {12.0f, 0.0f}, {34.0f, 34.0f}), std::move(icon), tint);
    Text* value = label(pill, "value", "0", {1.0f, 0.5f}, {-14.0f, 0.0f}, {96.0f, 44.0f}, 30.0f, engine::k_white, true);
    value->align = engine::TextAlign::Right;
    return value;
}

// Diamonds (with the video for diamonds), stars, the stamina timer and the sound switch.
void build_top_bar(MenuBuild& b, SceneObject* screen) {
    ControllMenu& m = *b.menu;
    SceneObject* bar = element(screen, "TopBar", {0.5f, 1.0f}, {0.0f, 0.0f}, {540.0f, k_top_bar_height});
    image(bar, nullptr, palette::k_panel, true);

    m.txtDiamond = counter_pill(b, bar, "Diamonds", b.pictures.gem, palette::k_diamond, {16.0f, 0.0f});
    engine::Button* more = button(b.pictures, m.txtDiamond->object()->parent(), "btn_ads_diamond", "+",
                                  {1.0f, 0.5f}, {46.0f, 0.0f}, {40.0f, 40.0f}, palette::k_violet, 30.0f);
    more->on_click.add(&m, &ControllMenu::ADS_dimond);
    m.txtAllStar = counter_pill(b, bar, "Stars", b.pictures.star, palette::k_gold, {226.0f, 0.0f});

    // The stamina counter only runs when switched on (RunTime); its tab starts hidden.
    m.Staminatab = element(bar, "Staminatab", {0.0f, 0.5f}, {384.0f, 0.0f}, {90.0f, 52.0f});
    m.txtStamina = label(m.Staminatab, "txtStamina", "", {0.5f, 1.0f}, {0.0f, 0.0f}, {90.0f, 26.0f}, 20.0f);
    m.txtTimeStamina = label(m.Staminatab, "txtTimeStamina", "", {0.5f, 0.0f}, {0.0f, 0.0f}, {90.0f, 26.0f}, 20.0f,
                             palette::k_soft_text);
    m.Staminatab->set_active(false);

    engine::Button* sound = picture_button(bar, "btn_sound", b.pictures.sound_on, engine::k_white, {1.0f, 0.5f},
                                           {-20.0f, 0.0f}, {56.0f, 56.0f});
    auto* sw = sound->object()->add_component<buttongSoundControl>();
    sw->sprOn = b.pictures.sound_on;
    sw->sprOff = b.pictures.sound_off;
    sound->on_click.add(sw, &buttongSoundControl::ClickSound);
}

// The current song: its disc, its title and the play button; under them the row of the menu's own buttons,
// where more buttons (cross-promotion, rating) are added as further entries.
SceneObject* build_header(MenuBuild& b, SceneObject* content) {
    ControllMenu& m = *b.menu;
    SceneObject* header = element(content, "Header", {0.5f, 1.0f}, {0.0f, 0.0f}, {540.0f, k_header_height});

    m.CD = element(header, "CD", {0.5f, 1.0f}, {0.0f, -18.0f}, {170.0f, 170.0f});
    m.CD->get_component<UiRect>()->pivot = {0.5f, 0.5f};
    m.CD->get_component<UiRect>()->anchored_position = {0.0f, -103.0f};
    m.cd = image(m.CD, nullptr, engine::k_white);
    auto* spin = m.CD->add_component<rota>();
    spin->value = -0.6f;
    image(element(m.CD, "hole", {0.5f, 0.5f}, {0.0f, 0.0f}, {26.0f, 26.0f}), b.pictures.disc, palette::k_panel);

    m.txtLastSong = label(header, "txtLastSong", "", {0.5f, 1.0f}, {0.0f, -196.0f}, {500.0f, 48.0f}, 36.0f,
                          engine::k_white, true);
    m.Playsong = button(b.pictures, header, "Playsong", "PLAY", {0.5f, 1.0f}, {0.0f, -248.0f}, {220.0f, 64.0f},
                        palette::k_mint, 34.0f);
    m.Playsong->on_click.add(&m, &ControllMenu::clickPlay);
    return header;
}

// The menu's own small buttons under the play button. Entries are added here.
SceneObject* build_menu_buttons(MenuBuild& b, SceneObject* header) {
    ControllMenu& m = *b.menu;
    SceneObject* row = element(header, "MenuButtons", {0.5f, 0.0f}, {0.0f, 8.0f}, {520.0f, 34.0f});
    struct Entry {
        const char* name;
        const char* caption;
        void (ControllMenu::*handler)();
    };
    const std::array<Entry, 3> entries{{
        {"btn_reward", "FREE GEMS", &ControllMenu::clickReward},
        {"btn_shop", "SHOP", &ControllMenu::BTN_SHop},
        {"btn_rank", "RANK", &ControllMenu::clickRank},
    }};
    const float width = 124.0f;
    float x = -(width + 8.0f) * static_cast<float>(entries.size() - 1) * 0.5f;
    for (const Entry& e : entries) {
        button(b.pictures, row, e.name, e.caption, {0.5f, 0.5f}, {x, 0.0f}, {width, 34.0f}, palette::k_ghost, 20.0f)
            ->on_click.add(&m, e.handler);
        x += width + 8.0f;
    }
    return row;
}

// The row template: hidden, copied by the menu for every song.
thanhSong* build_row_template(MenuBuild& b, SceneObject* templates) {
    const glm::vec2 size{k_row_width, k_row_height};
    SceneObject* row = element(templates, "thanhSong", {0.5f, 1.0f}, {0.0f, 0.0f}, size);
    auto* r = row->add_component<thanhSong>();

    // The frame peeks out around the card of the current song's row.
    SceneObject* frame = full_screen(row, "imgKhung");
    frame->get_component<UiRect>()->stretch(-3.0f);
    r->imgKhung = image(frame, b.pictures.box(size + 6.0f), k_frame);
    image(full_screen(row, "card"), b.pictures.box(size), k_row_card, true);
    // Drawn white on every redraw: a faint sheen over the card.
    r->My_im = image(full_screen(row, "My_im"), b.pictures.sheen(size), engine::k_white);

    SceneObject* disc = element(row, "avaSong", {0.0f, 0.5f}, {10.0f, 0.0f}, {96.0f, 96.0f});
    r->avaSong = image(disc, nullptr, engine::k_white, true);
    r->CdRotate = disc->add_component<rota>();
    r->CdRotate->value = -2.0f;
    disc->add_component<engine::Button>()->on_click.add(r, &thanhSong::btnPlayMucsic);
    // Over the disc but not on it, so they stay upright while it spins; taps pass through to the disc.
    SceneObject* preview = element(row, "imgbtnPlay", {0.0f, 0.5f}, {38.0f, 0.0f}, {40.0f, 40.0f});
    r->imgbtnPlay = image(preview, b.pictures.play, engine::k_white);
    r->sprbtnPlay = {b.pictures.play, b.pictures.pause};
    r->Gift = element(row, "Gift", {0.0f, 0.5f}, {88.0f, 40.0f}, {26.0f, 26.0f});
    image(r->Gift, b.pictures.star, palette::k_gold);

    // The title and its line end short of the heart, which has its own place at the top right.
    // The title, the line under it and the best score with the stars stack without touching.
    r->txtNameSong = label(row, "txtNameSong", "", {0.0f, 1.0f}, {122.0f, -12.0f}, {206.0f, 34.0f}, 27.0f,
                           engine::k_white, true);
    r->txtNameSong->align = engine::TextAlign::Left;
    r->txtNameSong->wrap = false;
    r->txtNameSong->shrink_to_fit = true;
    r->txtUnlock = label(row, "txtUnlock", "", {0.0f, 1.0f}, {122.0f, -46.0f}, {206.0f, 26.0f}, 20.0f,
                         palette::k_soft_text);
    r->txtUnlock->align = engine::TextAlign::Left;
    r->txtUnlock->wrap = false;
    r->txtUnlock->shrink_to_fit = true;

    r->highscore = element(row, "highscore", {0.0f, 0.0f}, {122.0f, 12.0f}, {130.0f, 30.0f});
    Text* best = label(r->highscore, "caption", "BEST", {0.0f, 0.5f}, {0.0f, 0.0f}, {52.0f, 30.0f}, 18.0f,
                       palette::k_soft_text, true);
    best->align = engine::TextAlign::Left;
    r->txt_highscore = label(r->highscore, "txt_highscore", "0", {0.0f, 0.5f}, {54.0f, 0.0f}, {76.0f, 30.0f}, 22.0f,
                             palette::k_gold, true);
    r->txt_highscore->align = engine::TextAlign::Left;
    r->star = element(row, "star", {0.0f, 0.0f}, {260.0f, 12.0f}, {96.0f, 30.0f});
    r->sprStar = {b.pictures.star_outline, b.pictures.star};
    for (int k = 0; k < 3; ++k) {
        SceneObject* s = element(r->star, "imgStar" + std::to_string(k), {0.0f, 0.5f},
                                 {static_cast<float>(k) * 32.0f, 0.0f}, {28.0f, 28.0f});
        r->imgStar[static_cast<std::size_t>(k)] = image(s, b.pictures.star_outline, palette::k_gold);
    }

    engine::Button* heart = picture_button(row, "imgLike", b.pictures.heart_outline, k_heart, {1.0f, 1.0f},
                                           {-136.0f, -12.0f}, {40.0f, 40.0f});
    heart->on_click.add(r, &thanhSong::clickLike);
    r->imgLike = heart->object()->get_component<Image>();
    r->sprLike = {b.pictures.heart_outline, b.pictures.heart};

    // The player's own songs can be removed: a small button under the action buttons, clear of them.
    engine::Button* remove = button(b.pictures, row, "btnRemove", "REMOVE", {1.0f, 0.0f}, {-14.0f, 4.0f},
                                    {112.0f, 24.0f}, palette::k_ghost, 16.0f);
    remove->on_click.add(r, &thanhSong::clickRemove);
    r->btnRemove = remove->object();
    r->btnRemove->set_active(false);

    // The three action buttons share the row's right end; the row shows the one that fits its state.
    const glm::vec2 at{-14.0f, 0.0f}, button_size{112.0f, 56.0f};
    engine::Button* play = button(b.pictures, row, "btnPlay", "PLAY", {1.0f, 0.5f}, at, button_size,
                                  palette::k_mint, 28.0f);
    play->on_click.add(r, &thanhSong::clickPlay);
    engine::Button* video = button(b.pictures, row, "btnVideo", "UNLOCK", {1.0f, 0.5f}, at, button_size,
                                   palette::k_violet, 24.0f);
    video->on_click.add(r, &thanhSong::clickWatchAds);
    label(video->object(), "txt_video", "watch a video", {0.5f, 0.0f}, {0.0f, -20.0f}, {130.0f, 22.0f}, 16.0f,
          palette::k_soft_text);
    engine::Button* gem = button(b.pictures, row, "btnDiamond", "", {1.0f, 0.5f}, at, button_size, palette::k_sky);
    gem->on_click.add(r, &thanhSong::clickDiamond);
    image(element(gem->object(), "icon", {0.0f, 0.5f}, {14.0f, 0.0f}, {30.0f, 30.0f}), b.pictures.gem,
          palette::k_diamond);
    r->txtPriceDiamond = label(gem->object(), "txtPriceDiamond", "0", {1.0f, 0.5f}, {-14.0f, 0.0f}, {60.0f, 40.0f},
                               28.0f, engine::k_white, true);
    r->txtPriceDiamond->align = engine::TextAlign::Right;
    r->btnType = {play->object(), video->object(), gem->object()};
    for (SceneObject* o : r->btnType) o->set_active(false);

    row->set_active(false);
    return r;
}

// One tab of the tab bar with its list view: the tab's caption, its handler, and the menu's fields for the
// view, its marker and its container. A new list (a genre, the player's own songs) is one more entry.
struct Tab {
    const char* caption;
    const char* view_name;
    void (ControllMenu::*handler)();
    SceneObject* ControllMenu::*view;
    SceneObject* ControllMenu::*line;
    SceneObject* ControllMenu::*content;
    const char* empty_note = nullptr;  // what the list says while it has no rows
};

const std::vector<Tab>& tabs() {
    static const std::vector<Tab> list{
        {"LIKED", "ObjFavorite", &ControllMenu::clickFavorite, &ControllMenu::ObjFavorite,
         &ControllMenu::lineFavorite, &ControllMenu::contentFavorite,
         "No liked songs yet. Tap the heart on a song's row to like it."},
        {"US", "ObjUSSongs", &ControllMenu::clickUSSongs, &ControllMenu::ObjUSSongs, &ControllMenu::lineUSSongs,
         &ControllMenu::contentUS},
        {"KPOP", "ObjKPOPSongs", &ControllMenu::clickKPOPSongs, &ControllMenu::ObjKPOPSongs,
         &ControllMenu::lineKPOPSongs, &ControllMenu::contentKPOP},
        {"EDM", "ObjEDMSongs", &ControllMenu::clickEDMSongs, &ControllMenu::ObjEDMSongs, &ControllMenu::lineEDMSongs,
         &ControllMenu::contentEDM},
        {"VPOP", "ObjVPOPSongs", &ControllMenu::clickVPOPSongs, &ControllMenu::ObjVPOPSongs,
         &ControllMenu::lineVPOPSongs, &ControllMenu::contentVPOP},
        {"MY SONGS", "ObjMySongs", &ControllMenu::clickMySongs, &ControllMenu::ObjMySongs,
         &ControllMenu::lineMySongs, &ControllMenu::contentMySongs,
         "No songs of your own yet. Drop a song file (MP3, Ogg, FLAC, WAV or M4A) on the window (or start the game with --import FILE) to add one."},
    };
    return list;
}

// The list shown when the menu first opens.
constexpr const char* k_first_tab = "ObjUSSongs";

// Each list view is as tall as its rows, so the menu's scroll view scrolls over the shown one.
void build_song_lists(SceneObject* content, ControllMenu& m) {
    for (const Tab& tab : tabs()) {
        SceneObject* view = element(content, tab.view_name, {0.5f, 1.0f}, {0.0f, 0.0f}, {540.0f, 0.0f});
        SceneObject* rows = full_screen(view, std::string("content") + (tab.view_name + 3));
        auto* stack = rows->add_component<engine::StackLayout>();
        stack->spacing = k_row_spacing;
        stack->padding_top = 6.0f;
        stack->padding_bottom = 24.0f;
        stack->fit = view;
        m.*tab.view = view;
        m.*tab.content = rows;
        if (tab.empty_note) {
            auto* note = view->add_component<EmptyListNote>();
            note->rows = rows;
            Text* t = label(view, "txt_empty", tab.empty_note, {0.5f, 1.0f}, {0.0f, -20.0f}, {460.0f, 110.0f}, 26.0f,
                            palette::k_soft_text);
            t->wrap = true;
            note->note = t->object();
        }
        view->set_active(std::string(tab.view_name) == k_first_tab);
    }
}

// The tab bar rests under the header and pins to the top of the scroll view (PosMenu) once it gets there.
void build_tab_bar(MenuBuild& b, SceneObject* screen, SceneObject* content) {
    ControllMenu& m = *b.menu;
    const glm::vec2 size{540.0f, k_tab_bar_height};
    const glm::vec2 resting{0.0f, -k_header_height};
    m.PosDefault = element(content, "PosDefault", {0.5f, 1.0f}, resting, size);
    m.PosDefault->get_component<UiRect>()->ignore_layout = true;
    m.PosMenu = element(screen, "PosMenu", {0.5f, 1.0f}, {0.0f, -k_top_bar_height}, size);

    m.MenuBt = element(content, "MenuBt", {0.5f, 1.0f}, resting, size);
    m.MenuBt->get_component<UiRect>()->ignore_layout = true;
    m.groundmenu = full_screen(m.MenuBt, "groundmenu");
    image(m.groundmenu, nullptr, palette::k_panel, true);
    m.groundmenu->set_active(false);
    SceneObject* strip = full_screen(m.MenuBt, "tabs");
    strip->get_component<UiRect>()->stretch(6.0f);
    image(strip, b.pictures.box(size - 12.0f), k_tab, true);

    const float width = 540.0f / static_cast<float>(tabs().size());
    for (std::size_t i = 0; i < tabs().size(); ++i) {
        const Tab& tab = tabs()[i];
        SceneObject* t = element(strip, std::string("tab_") + tab.caption, {0.0f, 0.5f},
                                 {width * static_cast<float>(i), 0.0f}, {width, k_tab_bar_height - 12.0f});
        t->get_component<UiRect>()->pivot = {0.0f, 0.5f};
        image(t, nullptr, {1.0f, 1.0f, 1.0f, 0.0f}, true);
        t->add_component<engine::Button>()->on_click.add(&m, tab.handler);
        // Six tabs share the width: a long caption takes a smaller size to fit its tab.
        text(full_screen(t, "Text"), tab.caption, std::string_view(tab.caption).size() > 5 ? 17.0f : 24.0f,
             engine::k_white, true);
        SceneObject* line = element(t, "line", {0.5f, 0.0f}, {0.0f, 6.0f}, {width - 30.0f, 5.0f});
        image(line, nullptr, palette::k_gold);
        line->set_active(std::string(tab.view_name) == k_first_tab);
        m.*tab.line = line;
    }
}

// A small card over a dimmed screen with a message and a button that closes it.
SceneObject* message_panel(MenuBuild& b, SceneObject* screen, std::string name, std::string message,
                           Text** message_text = nullptr) {
    SceneObject* panel = modal(screen, std::move(name), palette::k_dim);
    SceneObject* card = element(panel, "card", {0.5f, 0.5f}, {0.0f, 0.0f}, {440.0f, 240.0f});
    image(card, b.pictures.box({440.0f, 240.0f}), palette::k_card, true);
    // Long messages wrap and, past three lines, get smaller: they stay inside the card, above the button.
    Text* t = label(card, "txt", std::move(message), {0.5f, 1.0f}, {0.0f, -24.0f}, {400.0f, 124.0f}, 34.0f,
                    engine::k_white, true);
    t->wrap = true;
    t->shrink_to_fit = true;
    t->min_fit_scale = 0.55f;
    if (message_text) *message_text = t;
    button(b.pictures, card, "btn_close", "OK", {0.5f, 0.0f}, {0.0f, 28.0f}, {180.0f, 60.0f}, palette::k_sky, 30.0f)
        ->on_click.add_set_active(panel, false);
    panel->set_active(false);
    return panel;
}

// The question before one of the player's songs is removed: the message card with REMOVE and KEEP side by side.
void build_remove_panel(MenuBuild& b, SceneObject* screen) {
    ControllMenu& m = *b.menu;
    m.panelRemove = message_panel(b, screen, "panelRemove", "", &m.txtRemove);
    SceneObject* card = m.panelRemove->find_child("card");
    SceneObject* ok = card ? card->find_child("btn_close") : nullptr;
    if (!card || !ok) return;
    ok->set_active(false);  // the two choices take its place
    button(b.pictures, card, "btnKeep", "KEEP", {0.5f, 0.0f}, {-100.0f, 28.0f}, {180.0f, 60.0f}, palette::k_sky, 30.0f)
        ->on_click.add_set_active(m.panelRemove, false);
    button(b.pictures, card, "btnConfirmRemove", "REMOVE", {0.5f, 0.0f}, {100.0f, 28.0f}, {180.0f, 60.0f},
           palette::k_violet, 30.0f)
        ->on_click.add(&m, &ControllMenu::confirm_remove);
}

// The progress of a song file dropped onto the window: a card with a bar, over the menu, not blocking it.
void build_import_card(MenuBuild& b, SceneObject* screen) {
    auto* importer = screen->add_component<MySongImport>();
    const glm::vec2 size{440.0f, 130.0f};
    importer->panel = element(screen, "ImportSong", {0.5f, 0.5f}, {0.0f, 0.0f}, size);
    image(importer->panel, b.pictures.box(size), palette::k_card, true);
    importer->txt = label(importer->panel, "txt", "", {0.5f, 1.0f}, {0.0f, -20.0f}, {400.0f, 40.0f}, 26.0f,
                          engine::k_white, true);
    const glm::vec2 track{380.0f, 22.0f};
    SceneObject* slot = element(importer->panel, "track", {0.5f, 0.0f}, {0.0f, 30.0f}, track);
    image(slot, b.pictures.box(track), palette::k_slot);
    importer->bar = image(full_screen(slot, "bar"), b.pictures.box(track), palette::k_gold);
    importer->bar->fill_method = engine::FillMethod::Horizontal;
    importer->bar->fill_amount = 0.0f;
    importer->panel->set_active(false);
}

void build_panels(MenuBuild& b, SceneObject* screen) {
    ControllMenu& m = *b.menu;
    m.panelOutOF = message_panel(b, screen, "panelOutOF", "", &m.txtoutof);
    m.pn_noINternet = message_panel(b, screen, "pn_noINternet", "No video right now.\nCheck your connection.");
    m.Pn_comingsoon = message_panel(b, screen, "Pn_comingsoon", "Coming Soon");
    build_remove_panel(b, screen);
    build_import_card(b, screen);
}

// The ball shop: the ball in use at the top, every ball below in a scrolling list.
BallItem* build_ball_item_template(MenuBuild& b, SceneObject* templates) {
    const glm::vec2 size{k_row_width, 104.0f};
    SceneObject* o = element(templates, "ballitem", {0.5f, 1.0f}, {0.0f, 0.0f}, size);
    image(o, b.pictures.box(size), k_row_card, true);
    auto* item = o->add_component<BallItem>();
    item->ProfileIm = image(element(o, "ProfileIm", {0.0f, 0.5f}, {14.0f, 0.0f}, {80.0f, 80.0f}), nullptr,
                            engine::k_white);
    item->ProfileIm->preserve_aspect = true;
    item->NameCharcter = label(o, "NameCharcter", "", {0.0f, 0.5f}, {112.0f, 0.0f}, {200.0f, 40.0f}, 28.0f,
                               engine::k_white, true);
    item->NameCharcter->align = engine::TextAlign::Left;
    const glm::vec2 at{-14.0f, 0.0f}, control{140.0f, 56.0f};
    engine::Button* select = button(b.pictures, o, "Select", "USE", {1.0f, 0.5f}, at, control, palette::k_mint, 26.0f);
    select->on_click.add(item, &BallItem::SelectBall);
    SceneObject* selected = element(o, "Selected", {1.0f, 0.5f}, at, control);
    image(selected, b.pictures.box(control), palette::k_ghost);
    text(full_screen(selected, "Text"), "IN USE", 24.0f, palette::k_gold, true);
    engine::Button* buy = button(b.pictures, o, "Buy", "", {1.0f, 0.5f}, at, control, palette::k_sky);
    buy->on_click.add(item, &BallItem::ByGem);
    image(element(buy->object(), "icon", {0.0f, 0.5f}, {16.0f, 0.0f}, {30.0f, 30.0f}), b.pictures.gem,
          palette::k_diamond);
    item->Gemtxt = label(buy->object(), "Gemtxt", "0", {1.0f, 0.5f}, {-16.0f, 0.0f}, {80.0f, 40.0f}, 28.0f,
                         engine::k_white, true);
    item->Gemtxt->align = engine::TextAlign::Right;
    engine::Button* video = button(b.pictures, o, "UnlockBVD", "UNLOCK", {1.0f, 0.5f}, at, control,
                                   palette::k_violet, 24.0f);
    video->on_click.add(item, &BallItem::VideoADS);
    label(video->object(), "txt_video", "watch a video", {0.5f, 0.0f}, {0.0f, -20.0f}, {140.0f, 22.0f}, 16.0f,
          palette::k_soft_text);
    item->Select = select->object();
    item->Selected = selected;
    item->Buy = buy->object();
    item->UnlockBVD = video->object();
    for (SceneObject* c : {item->Select, item->Selected, item->Buy, item->UnlockBVD}) c->set_active(false);
    o->set_active(false);
    return item;
}

SceneObject* build_ball_shop(MenuBuild& b, SceneObject* screen, SceneObject* templates) {
    SceneObject* panel = modal(screen, "PanelShop", palette::k_panel);
    auto* shop = panel->add_component<ShopBallControll>();
    shop->ballitem = build_ball_item_template(b, templates);
    label(panel, "txt_title", "BALLS", {0.5f, 1.0f}, {0.0f, -24.0f}, {400.0f, 56.0f}, 44.0f, palette::k_gold, true);
    shop->CharacterCurrent = image(element(panel, "CharacterCurrent", {0.5f, 1.0f}, {0.0f, -92.0f}, {150.0f, 150.0f}),
                                   nullptr, engine::k_white);
    shop->CharacterCurrent->preserve_aspect = true;

    SceneObject* view = element(panel, "StoreView", {0.5f, 0.0f}, {0.0f, 110.0f}, {540.0f, 960.0f - 260.0f - 110.0f});
    auto* list = view->add_component<engine::ScrollList>();
    catch_drags(view);
    shop->Store = element(view, "Store", {0.5f, 1.0f}, {0.0f, 0.0f}, {540.0f, 0.0f});
    list->content = shop->Store;
    list->spacing = k_row_spacing;
    list->padding_top = 6.0f;
    list->padding_bottom = 6.0f;
    button(b.pictures, panel, "btn_back", "BACK", {0.5f, 0.0f}, {0.0f, 26.0f}, {220.0f, 64.0f}, palette::k_sky, 30.0f)
        ->on_click.add_set_active(panel, false);
    panel->set_active(false);
    return panel;
}

// The loading screen between the menu and the play area.
SceneObject* build_loading_screen(MenuBuild& b, SceneObject* root, SceneObject* menu_screen) {
    SceneObject* loading = canvas_root(root, "LoadingGame", k_loading_order);
    SceneObject* panel = full_screen(loading, "Panel");
    image(panel, nullptr, palette::k_panel, true);
    SceneObject* disc = element(panel, "img_disc", {0.5f, 0.5f}, {0.0f, 250.0f}, {200.0f, 200.0f});
    auto* spin = disc->add_component<rota>();
    spin->value = -2.0f;
    label(panel, "txt_song", "", {0.5f, 0.5f}, {0.0f, 110.0f}, {480.0f, 50.0f}, 36.0f, engine::k_white, true);
    label(panel, "txt_title", "LOADING", {0.5f, 0.5f}, {0.0f, 62.0f}, {400.0f, 40.0f}, 26.0f, palette::k_soft_text, true);
    const glm::vec2 bar{400.0f, 26.0f};
    SceneObject* back = element(panel, "bar_back", {0.5f, 0.5f}, {0.0f, 20.0f}, bar);
    image(back, b.pictures.box(bar), palette::k_ghost);
    auto* screen = loading->add_component<Loading_GamePLay>();
    screen->img_load = image(full_screen(back, "img_load"), b.pictures.box(bar), palette::k_mint);
    screen->img_load->fill_method = engine::FillMethod::Horizontal;
    screen->img_load->fill_origin = engine::FillOrigin::Left;
    screen->img_load->fill_amount = 0.0f;
    screen->txt_load = label(panel, "txt_load", "0%", {0.5f, 0.5f}, {0.0f, -36.0f}, {200.0f, 50.0f}, 36.0f,
                             palette::k_gold, true);
    screen->Scene_menu = menu_screen;
    screen->img_disc = image(disc, nullptr, engine::k_white);
    screen->txt_song = panel->find_child("txt_song")->get_component<Text>();
    loading->set_active(false);
    return loading;
}

}  // namespace

void build_menu_scene(engine::Scene& scene) {
    MenuBuild b;
    SceneObject* root = scene.create_object("ZedurorGame");
    root->add_component<ReadDataSong>();
    root->add_component<LoadGameplay>();
    SceneObject* templates = root->create_child("Templates");
    templates->set_active(false);

    SceneObject* backdrop = canvas_root(root, "BG", k_backdrop_order);
    image(full_screen(backdrop, "picture"), Sprite::load("pictures/backgrounds/bg1.png"), engine::k_white);
    image(full_screen(backdrop, "shade"), nullptr, {0.02f, 0.03f, 0.10f, 0.55f});

    // The menu's screen root carries the controller: hiding it (a song starts) disables the menu and showing
    // it (back from the results) shows the menu again.
    SceneObject* screen = canvas_root(root, "MainMenu", k_menu_order);
    screen->add_component<engine::AudioPlayer>();
    b.menu = screen->add_component<ControllMenu>();
    ControllMenu& m = *b.menu;
    m.ZedurorGame = root;
    m.BG = backdrop;
    m.audioBG = screen->get_component<engine::AudioPlayer>();
    m.audioBG->loop = true;

    SceneObject* view = element(screen, "MenuScroll", {0.5f, 0.0f}, {0.0f, 0.0f}, {540.0f, 960.0f - k_top_bar_height});
    auto* list = view->add_component<engine::ScrollList>();
    catch_drags(view);
    SceneObject* content = element(view, "MenuContent", {0.5f, 1.0f}, {0.0f, 0.0f}, {540.0f, 0.0f});
    list->content = content;
    list->on_scroll.add(&m, &ControllMenu::ScrollViewUpdate);
    m.menuScroll = list;

    SceneObject* header = build_header(b, content);
    build_menu_buttons(b, header);
    build_menu_glue(b.pictures, screen, header);
    element(content, "TabSpace", {0.5f, 1.0f}, {0.0f, 0.0f}, {540.0f, k_tab_bar_height});
    build_song_lists(content, m);
    m.thanhSongTemplate = build_row_template(b, templates);
    build_tab_bar(b, screen, content);
    build_top_bar(b, screen);

    SceneObject* shop = build_ball_shop(b, screen, templates);
    engine::Button* balls = button(b.pictures, screen->find_path("MenuScroll/MenuContent/Header"), "btn_balls",
                                   "BALLS", {1.0f, 1.0f}, {-20.0f, -20.0f}, {110.0f, 48.0f}, palette::k_violet, 24.0f);
    balls->on_click.add_set_active(shop, true);
    build_panels(b, screen);
    build_sync_screen(b.pictures, screen, header);
    m.sprLike = {b.pictures.heart_outline, b.pictures.heart};

    m.LoadingGame = build_loading_screen(b, root, screen);

    scene.create_object("AudioControl")->add_component<AudioControl>();
}
