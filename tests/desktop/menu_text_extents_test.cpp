// Nothing on the menu lies over anything else as the window draws it: each text is taken where its glyphs were
// drawn, at the size they were rasterised, not where the layout put its box, so a title that fits its box on
// paper but is drawn wider is caught. Every row of the shipped catalogue, for a new player and for one who
// has unlocked, starred and liked every song, and every message the menu can show, at 540 x 960.
#include <fstream>

#include "data/database.h"
#include "engine/desktop/renderer.h"
#include "engine/io/prefs.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "menu/layout_check.h"
#include "menu_window_fixture.h"

namespace {

using namespace desktop_test;
using layout_check::box_of;
using layout_check::clashes;
using layout_check::Part;

class MenuTextsDrawn : public MenuWindow, public ::testing::WithParamInterface<bool> {
protected:
    void write_songs(const std::filesystem::path& file) override {
        std::filesystem::copy_file(catalogue::catalogue_path() + "/" + catalogue::k_songs_file, file);
        songs = nlohmann::json::parse(std::ifstream(file));
        if (!GetParam()) return;
        nlohmann::json records = nlohmann::json::array();
        for (const auto& s : songs)
            records.push_back({{"id", s["id"]}, {"nameSong", s["nameSong"]}, {"unlock", true}, {"like", true},
                               {"star", 3}, {"score", 9999999}, {"typersong", s["typerSong"]}});
        engine::Prefs store(dir.string());
        store.set_string(database::k_record_key, nlohmann::json{{"dataSong", records}}.dump());
        store.save();
    }
    // Where the last picture drew this text; none when it was not drawn.
    std::optional<engine::Rect> drawn(const engine::Text* text) {
        for (const engine::DrawnText& d : backend->drawn_texts())
            if (d.text == text) return d.rect;
        return std::nullopt;
    }
    void add(std::vector<Part>& parts, const std::string& name, const engine::SceneObject* o) {
        if (o && o->active_in_hierarchy()) parts.push_back({name, box_of(o)});
    }
    // A shown text must have been drawn; it takes part with its drawn extent.
    void add_text(std::vector<Part>& parts, const std::string& name, const engine::Text* t) {
        if (!t || t->text().empty() || !t->object()->active_in_hierarchy()) return;
        const auto rect = drawn(t);
        EXPECT_TRUE(rect.has_value()) << name << " is shown but was not drawn";
        if (rect) parts.push_back({name, *rect, true});
    }

    nlohmann::json songs;
};

TEST_P(MenuTextsDrawn, EveryRowKeepsItsDrawnTitleClearOfItsHeartStarsAndButtons) {
    int checked = 0;
    const std::pair<const char*, engine::SceneObject*> lists[] = {
        {"US", menu().contentUS}, {"KPOP", menu().contentKPOP}, {"EDM", menu().contentEDM}, {"VPOP", menu().contentVPOP}};
    for (const auto& [tab, list] : lists) {
        click(centre(menu().MenuBt->find_path(std::string("tabs/tab_") + tab)));
        backend->run_frames(2);
        for (auto& child : list->children()) {
            auto* r = child->get_component<thanhSong>();
            if (!r || !child->active_in_hierarchy()) continue;
            ++checked;
            SCOPED_TRACE(r->txtNameSong->text());
            std::vector<Part> parts;
            layout_check::row_parts(
                *r, [&](const std::string& name, const engine::SceneObject* o) { add(parts, name, o); },
                [&](const std::string& name, const engine::Text* t) { add_text(parts, name, t); });
            EXPECT_EQ(clashes(parts, box_of(r->object())), std::vector<std::string>{});
        }
    }
    EXPECT_EQ(checked, static_cast<int>(songs.size())) << "every song of the catalogue has a row";
}

// Messages do not depend on the player's progress: a new player's menu shows them.
class MenuMessagesDrawn : public MenuTextsDrawn {};

TEST_P(MenuMessagesDrawn, EveryMessageIsDrawnInsideItsCardClearOfTheOkButton) {
    for (const std::string& text : layout_check::menu_messages()) {
        SCOPED_TRACE(text);
        menu().show_message(text);
        backend->run_frames(2);
        engine::SceneObject* card = menu().panelOutOF->find_path("card");
        ASSERT_NE(card, nullptr);
        std::vector<Part> parts;
        add_text(parts, "message", menu().txtoutof);
        add(parts, "OK", card->find_path("btn_close"));
        ASSERT_EQ(parts.size(), 2u);
        EXPECT_EQ(clashes(parts, box_of(card)), std::vector<std::string>{});
        click(centre(card->find_path("btn_close")));
    }
    for (engine::SceneObject* panel : {menu().pn_noINternet, menu().Pn_comingsoon}) {
        SCOPED_TRACE(panel->name());
        panel->set_active(true);
        backend->run_frames(2);
        engine::SceneObject* card = panel->find_path("card");
        std::vector<Part> parts;
        add_text(parts, "message", card->find_path("txt")->get_component<engine::Text>());
        add(parts, "OK", card->find_path("btn_close"));
        EXPECT_EQ(clashes(parts, box_of(card)), std::vector<std::string>{});
        panel->set_active(false);
    }
}

INSTANTIATE_TEST_SUITE_P(Players, MenuTextsDrawn, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "EverySongPlayedAndLiked" : "NewPlayer"; });
INSTANTIATE_TEST_SUITE_P(NewPlayer, MenuMessagesDrawn, ::testing::Values(false));

}  // namespace
