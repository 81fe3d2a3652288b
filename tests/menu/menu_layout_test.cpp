// Nothing on the menu lies over anything else at 540 x 960: every row of the shipped catalogue in each state
// it can show (locked by gems or by a video, played with stars, liked), every message the menu can show with
// its OK button, and the header's small buttons with the SYNC entry. Boxes are the laid-out UI boxes the
// texts are fitted into (a title shrinks, then ends in an ellipsis, inside its box).
#include "menu/menu_fixture.h"
#include "menu/layout_check.h"

#include <algorithm>
#include <fstream>
#include <functional>

#include "engine/ui/image.h"
#include "scenes/ui_kit.h"

namespace {

using menu_test::MenuTest;

using layout_check::box_of;
using layout_check::clashes;
using layout_check::Part;

struct MenuLayout : MenuTest {
    bool shows(const engine::SceneObject* o) { return o && o->active_in_hierarchy(); }
    void add(std::vector<Part>& parts, const std::string& name, const engine::SceneObject* o) {
        if (shows(o)) parts.push_back({name, box_of(o)});
    }
    void add_text(std::vector<Part>& parts, const std::string& name, const engine::Text* t) {
        if (t && !t->text().empty() && shows(t->object())) parts.push_back({name, box_of(t->object()), true});
    }

    // The parts a row shows, for every row of every genre list.
    void expect_rows_clear() {
        int checked = 0;
        const std::pair<const char*, engine::SceneObject*> lists[] = {
            {"US", menu().contentUS}, {"KPOP", menu().contentKPOP}, {"EDM", menu().contentEDM}, {"VPOP", menu().contentVPOP}};
        for (const auto& [tab, list] : lists) {
            tap_tab(tab);
            step(2);
            for (thanhSong* r : rows(list)) {
                if (!shows(r->object())) continue;
                ++checked;
                SCOPED_TRACE(r->txtNameSong->text());
                std::vector<Part> parts;
                layout_check::row_parts(
                    *r, [&](const std::string& name, const engine::SceneObject* o) { add(parts, name, o); },
                    [&](const std::string& name, const engine::Text* t) { add_text(parts, name, t); });
                EXPECT_GE(parts.size(), 4u);
                EXPECT_EQ(clashes(parts, box_of(r->object())), std::vector<std::string>{});
            }
        }
        EXPECT_EQ(checked, m_catalogue_size) << "every song of the catalogue has a row";
    }
    int m_catalogue_size = 0;
};

TEST_F(MenuLayout, EveryRowOfTheCatalogueKeepsItsTitleHeartStarsAndButtonApart) {
    shipped_songs();
    const auto songs = nlohmann::json::parse(
        std::ifstream(catalogue::catalogue_path() + "/" + catalogue::k_songs_file));
    m_catalogue_size = static_cast<int>(songs.size());
    {
        SCOPED_TRACE("a new player: locked songs show their price or video button");
        start();
        expect_rows_clear();
        quit();
    }
    {
        SCOPED_TRACE("every song unlocked, played to three stars with a long best score, and liked");
        nlohmann::json records = nlohmann::json::array();
        for (const auto& s : songs)
            records.push_back({{"id", s["id"]}, {"nameSong", s["nameSong"]}, {"unlock", true}, {"like", true},
                               {"star", 3}, {"score", 9999999}, {"typersong", s["typerSong"]}});
        stored_record({{"dataSong", records}});
        start();
        expect_rows_clear();
    }
}

TEST_F(MenuLayout, EveryMessageStaysInItsCardClearOfTheOkButton) {
    start();
    for (const std::string& text : layout_check::menu_messages()) {
        SCOPED_TRACE(text);
        menu().show_message(text);
        step();
        ASSERT_EQ(message(), text);
        engine::SceneObject* card = menu().panelOutOF->find_path("card");
        ASSERT_NE(card, nullptr);
        std::vector<Part> parts;
        add_text(parts, "message", menu().txtoutof);
        add(parts, "OK", card->find_path("btn_close"));
        ASSERT_EQ(parts.size(), 2u);
        EXPECT_TRUE(menu().txtoutof->wrap && menu().txtoutof->shrink_to_fit) << "long messages fit their box";
        EXPECT_EQ(clashes(parts, box_of(card)), std::vector<std::string>{});
        tap(card->find_path("btn_close"));
        step();
    }
    for (engine::SceneObject* panel : {menu().pn_noINternet, menu().Pn_comingsoon}) {
        SCOPED_TRACE(panel->name());
        engine::SceneObject* card = panel->find_path("card");
        std::vector<Part> parts{{"message", box_of(card->find_path("txt"))}, {"OK", box_of(card->find_path("btn_close"))}};
        EXPECT_EQ(clashes(parts, box_of(card)), std::vector<std::string>{});
    }
}

TEST_F(MenuLayout, TheHeadersSmallButtonsAndTheSyncEntryStandApart) {
    start();
    // The header: where the play button sits, beside the SYNC entry.
    std::function<engine::SceneObject*(engine::SceneObject*, const std::string&)> find =
        [&](engine::SceneObject* o, const std::string& name) -> engine::SceneObject* {
        if (o->name() == name) return o;
        for (auto& c : o->children())
            if (engine::SceneObject* f = find(c.get(), name)) return f;
        return nullptr;
    };
    engine::SceneObject* play = find(menu().object(), "Playsong");
    ASSERT_NE(play, nullptr);
    engine::SceneObject* header = play->parent();
    std::vector<Part> parts;
    std::vector<engine::SceneObject*> stack{header};
    while (!stack.empty()) {
        engine::SceneObject* o = stack.back();
        stack.pop_back();
        if (!shows(o)) continue;
        if (o->get_component<engine::Button>() && o != header) {
            parts.push_back({o->name(), box_of(o), true});  // a button's caption is a text
            continue;                                       // its own caption and icon lie on it
        }
        for (auto& c : o->children()) stack.push_back(c.get());
    }
    const auto has = [&](const std::string& name) {
        return std::any_of(parts.begin(), parts.end(), [&](const Part& p) { return p.name == name; });
    };
    EXPECT_TRUE(has("btn_sync"));
    EXPECT_TRUE(has("Playsong"));
    EXPECT_EQ(clashes(parts, engine::Rect{{0.0f, 0.0f}, {540.0f, 960.0f}}), std::vector<std::string>{});
}

// The rounded boxes behind buttons, rows and panels are made when first drawn: the menu built and laid out
// headless holds none of their pixels (they were megabytes of a headless run's peak).
TEST_F(MenuLayout, BoxesAreLaidOutByTheirSizeWithoutTheirPixels) {
    start();
    const auto& boxes = ui_kit::Pictures::shared().boxes;
    ASSERT_FALSE(boxes.empty());
    for (const auto& [size, sprite] : boxes) {
        SCOPED_TRACE(std::to_string(size.first) + " x " + std::to_string(size.second));
        EXPECT_EQ(sprite->pixel_size(), glm::ivec2(size.first, size.second));
        EXPECT_FALSE(sprite->is_decoded());
    }
    // Drawn, a box is white with its corners rounded off.
    const auto& [size, sprite] = *boxes.begin();
    const engine::Picture& p = sprite->picture();
    ASSERT_EQ(p.width, size.first);
    const auto alpha = [&](int x, int y) { return p.rgba[static_cast<std::size_t>((y * p.width + x) * 4 + 3)]; };
    EXPECT_EQ(alpha(0, 0), 0) << "a rounded corner";
    EXPECT_EQ(alpha(p.width / 2, p.height / 2), 255);
    EXPECT_EQ(p.rgba[static_cast<std::size_t>((p.height / 2 * p.width + p.width / 2) * 4)], 255);
}

}  // namespace
