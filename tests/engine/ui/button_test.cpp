// Taps on buttons through real touches on the headless backend: clicks, blocking, copies, errors and list drags.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/headless/headless_backend.h"
#include "engine/io/log.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/scroll_list.h"
#include "engine/ui/ui_draw_list.h"
#include "engine/ui/ui_events.h"
#include "engine/ui/ui_rect.h"

namespace {

// Stands in for a game component whose operations buttons are bound to.
class ClickProbe : public engine::ComponentOf<ClickProbe> {
public:
    int clicks = 0;
    int stars = -1;
    void clickPlay() { ++clicks; }
    void clickStar(int index) { stars = index; }
    void clickCrash() { throw std::runtime_error("row without song"); }
};

struct UiTaps : ::testing::Test {
    engine::HeadlessBackend hb;
    engine::World& world = hb.world();
    engine::Scene& scene = world.create_scene("S");
    engine::SceneObject* canvas_obj = scene.create_object("Canvas");
    engine::Canvas* canvas = canvas_obj->add_component<engine::Canvas>();
    ClickProbe* probe = scene.create_object("handlers")->add_component<ClickProbe>();

    engine::UiRect* element(engine::SceneObject* parent, const char* name, glm::vec2 centre, glm::vec2 size) {
        auto* o = parent->create_child(name);
        auto* r = o->add_component<engine::UiRect>();
        r->place({0, 0}, centre - size * 0.5f, size);
        o->add_component<engine::Image>();
        return r;
    }
    engine::Button* button(engine::SceneObject* parent, const char* name, glm::vec2 centre) {
        auto* b = element(parent, name, centre, {120, 60})->object()->add_component<engine::Button>();
        b->on_click.add(probe, &ClickProbe::clickPlay);
        return b;
    }
    void press(glm::vec2 at) {
        hb.finger_down(at);
        hb.step();
    }
    void release(glm::vec2 at) {
        hb.finger_up(at);
        hb.step();
    }
    // A drag whose finger rests at its end before lifting, so the list does not coast on.
    void drag_and_rest(glm::vec2 from, glm::vec2 to) {
        hb.finger_down(from);
        hb.step();
        for (int i = 1; i <= 5; ++i) {
            hb.finger_move(from + (to - from) * (static_cast<float>(i) / 5.0f));
            hb.step();
        }
        for (int i = 0; i < 12; ++i) {
            hb.finger_move(to);
            hb.step();
        }
        release(to);
    }
};

// A list of six 100-unit rows, 10 apart, in a 400-unit viewport: 250 units of scrolling.
struct ListTaps : UiTaps {
    engine::ScrollList* list = nullptr;
    engine::Button* first = nullptr;
    void SetUp() override {
        auto* list_box = element(canvas_obj, "ObjUSSongs", {270, 480}, {540, 400});
        list = list_box->object()->add_component<engine::ScrollList>();
        auto* content = list_box->object()->create_child("contentUS");
        content->add_component<engine::UiRect>();
        list->content = content;
        list->spacing = 10.0f;
        for (int i = 0; i < 6; ++i) {
            auto* b = button(content, "row", {270, 0});
            auto* r = b->object()->get_component<engine::UiRect>();
            r->size = {500, 100};
            r->anchored_position.x = 20.0f;
            if (i == 0) first = b;
        }
        hb.step();  // the list lays its rows out
    }
};

TEST_F(UiTaps, PressAndReleaseOverAShownInteractableButtonClicksOnce) {
    auto* play = button(canvas_obj, "Playsong", {270, 200});
    const glm::vec2 at = engine::UiEvents::screen_center_of(*play->object());
    EXPECT_EQ(at, glm::vec2(270, 200));

    struct Case {
        const char* name;
        glm::vec2 down, up;
        bool interactable, shown;
        bool pressed;
        int clicks;
    } cases[] = {
        {"tap on the button", at, at, true, true, true, 1},
        {"tap on its edge", {211, 171}, {329, 229}, true, true, true, 1},
        {"released elsewhere", at, {270, 600}, true, true, true, 0},
        {"pressed elsewhere, released on it", {270, 600}, at, true, true, false, 0},
        {"not interactable", at, at, false, true, false, 0},
        {"under a hidden parent", at, at, true, false, false, 0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        play->interactable = c.interactable;
        canvas_obj->set_active(c.shown);
        probe->clicks = 0;
        press(c.down);
        EXPECT_EQ(play->is_pressed(), c.pressed);
        if (c.pressed) {  // the renderer shows the press on the button's picture
            auto items = engine::build_ui_draw_list(world);
            ASSERT_EQ(items.size(), 1u);
            EXPECT_EQ(items[0].image_tint, play->pressed_color);
        }
        release(c.up);
        EXPECT_EQ(probe->clicks, c.clicks);
        EXPECT_FALSE(play->is_pressed());
        hb.step();
        EXPECT_EQ(probe->clicks, c.clicks);  // a release clicks once, not again later
    }
}

// Enter and leave are looked for only while a button that listens is shown: one hidden and shown again still
// hears them, and one hidden under the finger hears it leave.
TEST_F(UiTaps, AListeningButtonHearsTheFingerEnterAndLeaveEvenAfterBeingHiddenAndShownAgain) {
    std::vector<std::string> heard;
    auto* label = button(canvas_obj, "Privacy", {270, 200});
    label->on_pointer_enter.add([&] { heard.push_back("enter"); });
    label->on_pointer_exit.add([&] { heard.push_back("exit"); });
    button(canvas_obj, "Deaf", {270, 500});
    const glm::vec2 on = {270, 200}, off = {270, 800}, on_deaf = {270, 500};

    hb.finger_down(off);
    hb.step();
    for (glm::vec2 at : {on, on_deaf, on}) {
        hb.finger_move(at);
        hb.step();
    }
    EXPECT_EQ(heard, (std::vector<std::string>{"enter", "exit", "enter"}));

    label->object()->set_active(false);  // hidden under the finger
    hb.step();
    label->object()->set_active(true);
    hb.finger_move(off);
    hb.step();
    hb.finger_move(on);
    hb.step();
    hb.finger_move(off);
    hb.step();
    EXPECT_EQ(heard, (std::vector<std::string>{"enter", "exit", "enter", "exit", "enter", "exit"}));
}

TEST_F(UiTaps, TheTopmostElementTakesTheTapAndAPanelOverAButtonBlocksIt) {
    auto* back = button(canvas_obj, "btn_back", {270, 480});
    auto* front = element(canvas_obj, "btn_front", {270, 480}, {60, 30})->object()->add_component<engine::Button>();
    front->on_click.add(probe, &ClickProbe::clickStar, 4);

    EXPECT_EQ(world.ui_events().find_button_at({270, 480}), front);
    EXPECT_EQ(world.ui_events().find_button_at({220, 480}), back);  // outside the small one
    hb.tap({270, 480});
    hb.step();
    EXPECT_EQ(probe->stars, 4);
    EXPECT_EQ(probe->clicks, 0);

    // A full-screen panel drawn after both; once hidden, the button under it clicks again.
    auto* panel = element(canvas_obj, "pn_revival", {270, 480}, {540, 960});
    EXPECT_EQ(world.ui_events().find_button_at({220, 480}), nullptr);
    panel->object()->get_component<engine::Image>()->raycast_target = false;
    EXPECT_EQ(world.ui_events().find_button_at({220, 480}), back);
    panel->object()->get_component<engine::Image>()->raycast_target = true;
    panel->object()->set_active(false);
    hb.tap({220, 480});
    hb.step();
    EXPECT_EQ(probe->clicks, 1);

    // A canvas of higher sort order draws over the first whatever the hierarchy order.
    auto* overlay_obj = scene.create_object("Overlay");
    overlay_obj->add_component<engine::Canvas>()->sort_order = 5;
    auto* overlay_btn = button(overlay_obj, "btn_overlay", {220, 480});
    canvas->sort_order = 10;
    EXPECT_EQ(world.ui_events().find_button_at({220, 480}), back);
    canvas->sort_order = 0;
    EXPECT_EQ(world.ui_events().find_button_at({220, 480}), overlay_btn);
}

TEST_F(UiTaps, CanvasesDrawInSortOrderWithTiesInHierarchyOrderNestedOnesIncluded) {
    element(canvas_obj, "a", {100, 100}, {10, 10});
    auto* nested = element(canvas_obj, "nested", {100, 100}, {10, 10})->object();
    auto* nested_canvas = nested->add_component<engine::Canvas>();
    element(nested, "n", {100, 100}, {10, 10});
    auto* hidden = canvas_obj->create_child("hidden canvas");
    hidden->add_component<engine::Canvas>()->set_enabled(false);
    element(hidden, "under a hidden canvas", {100, 100}, {10, 10})->object()->add_component<engine::Canvas>();
    element(canvas_obj, "a2", {100, 100}, {10, 10});
    auto* later = scene.create_object("later");
    later->add_component<engine::Canvas>();
    element(later, "b", {100, 100}, {10, 10});
    auto names = [&] {
        std::string out;
        for (const engine::UiDrawItem& item : engine::build_ui_draw_list(world)) out += item.rect->object()->name() + " ";
        return out;
    };
    EXPECT_EQ(names(), "a a2 nested n under a hidden canvas b ");
    nested_canvas->sort_order = 5;
    EXPECT_EQ(names(), "a a2 under a hidden canvas b nested n ");
}

TEST_F(UiTaps, CopiedButtonCallsTheCopyOfItsRowAndHandlerErrorsAreLoggedNotThrown) {
    std::vector<std::string> errors;
    const int sub = engine::log::subscribe([&](engine::LogLevel level, const std::string& line) {
        if (level == engine::LogLevel::Error) errors.push_back(line);
    });
    auto* row = canvas_obj->create_child("thanhSongTemplate");
    row->add_component<engine::UiRect>()->stretch();
    auto* row_probe = row->add_component<ClickProbe>();
    auto* btn = button(row, "btn_play", {270, 300});
    btn->on_click.clear();
    btn->on_click.add(row_probe, &ClickProbe::clickCrash);
    btn->on_click.add(row_probe, &ClickProbe::clickPlay);
    row->set_active(false);

    auto* copy = world.instantiate(*row, canvas_obj);
    copy->set_active(true);
    hb.tap({270, 300});
    hb.step();
    EXPECT_EQ(copy->get_component<ClickProbe>()->clicks, 1);  // the handler after the failing one still ran
    EXPECT_EQ(row_probe->clicks, 0);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Crash : row without song");
    engine::log::unsubscribe(sub);
}

TEST_F(ListTaps, DraggingOverAListScrollsItInsteadOfClickingARow) {
    EXPECT_FLOAT_EQ(list->content_height(), 650.0f);
    EXPECT_FLOAT_EQ(list->max_scroll(), 250.0f);
    const glm::vec2 first_at = engine::UiEvents::screen_center_of(*first->object());
    EXPECT_NEAR(first_at.y, 680.0f - 50.0f, 1e-3f);  // hangs from the viewport's top edge

    drag_and_rest(first_at, first_at + glm::vec2(0, 100));
    hb.step();
    EXPECT_EQ(probe->clicks, 0);
    EXPECT_FALSE(list->is_coasting());
    EXPECT_NEAR(list->scroll_offset(), 100.0f, 1e-3f);
    EXPECT_NEAR(engine::UiEvents::screen_center_of(*first->object()).y, first_at.y + 100.0f, 1e-3f);

    drag_and_rest({270, 300}, {270, 900});  // far past the end: held at the last row
    hb.step();
    EXPECT_NEAR(list->scroll_offset(), 250.0f, 1e-3f);

    // The first row is now above the viewport: a tap there does not reach it.
    EXPECT_EQ(world.ui_events().find_button_at(engine::UiEvents::screen_center_of(*first->object())), nullptr);
}

TEST_F(ListTaps, OnlyTheRowsInTheViewportAreDrawnAndHitWithWhatIsOnThem) {
    // A heart on every row, as the song rows carry.
    for (auto& row : list->content->children()) {
        auto* heart = element(row.get(), "heart", {0, 0}, {40, 40});
        heart->object()->add_component<engine::Image>()->raycast_target = true;
    }
    hb.step();
    auto rows_listed = [&] {
        std::vector<int> rows;
        for (const engine::UiDrawItem& item : engine::build_ui_draw_list(world)) {
            const engine::SceneObject* o = item.rect->object();
            const engine::SceneObject* row = o->parent() == list->content ? o : o->parent();
            if (row->parent() != list->content) continue;
            int index = 0;
            for (auto& child : list->content->children()) {
                if (child.get() == row) break;
                ++index;
            }
            if (o == row) rows.push_back(index);
            else EXPECT_TRUE(rows.size() > 0 && rows.back() == index) << "a heart without its row";
        }
        return rows;
    };
    // Rows of 100 units 10 apart in a 400-unit viewport: the fourth hangs out of its bottom.
    EXPECT_EQ(rows_listed(), (std::vector<int>{0, 1, 2, 3}));
    list->set_scroll_offset(250.0f);
    hb.step();
    EXPECT_EQ(rows_listed(), (std::vector<int>{2, 3, 4, 5}));
    const engine::SceneObject* last = list->content->children().back().get();
    EXPECT_EQ(world.ui_events().find_button_at(engine::UiEvents::screen_center_of(*last)),
              last->get_component<engine::Button>());
}

TEST_F(ListTaps, AFlungListCoastsSlowerAndSlowerAndAFingerStopsIt) {
    hb.drag({270, 400}, {270, 460}, 3);  // lifted while moving fast
    const float released = list->scroll_offset();
    ASSERT_TRUE(list->is_coasting());
    const float speed = list->velocity();
    hb.step(5);
    EXPECT_GT(list->scroll_offset(), released);
    EXPECT_LT(list->velocity(), speed);
    EXPECT_EQ(probe->clicks, 0);

    // A finger put down on the coasting list holds it where it is, and lifting it again does not click.
    press({270, 500});
    const float held = list->scroll_offset();
    EXPECT_FALSE(list->is_coasting());
    hb.step(3);
    EXPECT_FLOAT_EQ(list->scroll_offset(), held);
    release({270, 500});
    EXPECT_FALSE(list->is_coasting());

    // Left alone, a fling ends: it stops on its own or at the end of the list.
    hb.drag({270, 300}, {270, 400}, 2);
    ASSERT_TRUE(hb.step_until([&] { return !list->is_coasting(); }, 50 * 10));
    EXPECT_LE(list->scroll_offset(), list->max_scroll());
}

TEST_F(ListTaps, TheMouseWheelScrollsTheListUnderThePointer) {
    hb.mouse_wheel({270, 480}, -2.0f);  // two notches toward the user: the rows move up
    hb.step();
    EXPECT_NEAR(list->scroll_offset(), 2.0f * list->wheel_step, 1e-3f);
    hb.mouse_wheel({270, 480}, 5.0f);
    hb.step();
    EXPECT_NEAR(list->scroll_offset(), 0.0f, 1e-3f);  // held at the top
    hb.mouse_wheel({270, 900}, -2.0f);  // off the list: the wheel moves nothing
    hb.step();
    EXPECT_NEAR(list->scroll_offset(), 0.0f, 1e-3f);
}

}  // namespace
