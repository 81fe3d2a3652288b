// The services' entry points on the menu.
#include "scenes/menu_glue.h"

#include <cmath>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/render/animator.h"
#include "engine/render/sprite.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "scenes/ingame_ui_layout.h"
#include "scenes/ui_kit.h"
#include "shell/demo_script.h"
#include "shell/item_more_game.h"

using engine::SceneObject;
using namespace ui_kit;

namespace {

constexpr float k_icon = 48.0f;

constexpr float k_shake_seconds = 0.6f;

// A shake: the item tips left and right, dying out, and at its end rings itself again after a random pause.
void add_shake(SceneObject* item) {
    auto* animator = item->add_component<engine::Animator>();
    auto* ring = item->add_component<itemMoreGame>();
    ring->_ani = animator;
    engine::AnimState& idle = animator->add_state("idle", 0.0f);
    idle.pose = [](SceneObject& o, float) { o.set_local_rotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f)); };
    engine::AnimState& rung = animator->add_state("rung", k_shake_seconds);
    rung.pose = [](SceneObject& o, float t) {
        const float u = t / k_shake_seconds;
        const float degrees = 14.0f * (1.0f - u) * std::sin(u * 6.0f * 3.14159265f);
        o.set_local_rotation(glm::angleAxis(glm::radians(degrees), glm::vec3(0.0f, 0.0f, 1.0f)));
    };
    rung.on_end.add(ring, &itemMoreGame::rung);
}

}  // namespace

// The pictures of the three built-in apps the buttons open when the services give no list.
constexpr const char* k_builtin_app_pictures[3] = {"pictures/moreapps/pebbledrop.png", "pictures/moreapps/kitegarden.png",
                                                   "pictures/moreapps/cometjar.png"};

void build_menu_glue(Pictures& pictures, SceneObject* screen, SceneObject* header) {
    auto* demo = screen->add_component<DemoScript>();

    // The cross-promoted apps, down the left of the disc; their pictures come from the list's icons.
    engine::Image* icons[3] = {};
    for (int i = 0; i < 3; ++i) {
        SceneObject* item = element(header, "btn_mg" + std::to_string(i + 1), {0.0f, 1.0f},
                                    {50.0f, -36.0f - 56.0f * static_cast<float>(i)}, {k_icon, k_icon});
        // Until the list's icons arrive (or without a list) each button shows its built-in app's picture.
        icons[i] = image(item, engine::Sprite::load(k_builtin_app_pictures[i]), engine::k_white, true);
        item->add_component<engine::Button>();
        add_shake(item);
    }
    demo->btn_mg1 = icons[0];
    demo->btn_mg2 = icons[1];
    demo->btn_mg3 = icons[2];

    // Rating, down the right of the disc (the balls button holds the corner above).
    button(pictures, header, "btn_rategame", "RATE", {1.0f, 1.0f}, {-75.0f, -110.0f}, {110.0f, 44.0f}, palette::k_gold,
           22.0f)
        ->on_click.add(demo, &DemoScript::RateGame);
    engine::Button* stars = button(pictures, header, "btn_ratepopup", "STARS", {1.0f, 1.0f}, {-75.0f, -165.0f},
                                   {110.0f, 44.0f}, palette::k_ghost, 22.0f);
    stars->on_click.add([screen_handle = engine::Handle<SceneObject>(screen)] {
        SceneObject* s = screen_handle.get();
        if (s && !s->find_child("RatingPopup")) build_rating_popup(s);
    });
}
