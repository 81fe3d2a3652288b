// The look shared by the game's screens: the palette, generated pictures and short hands for labels, buttons
// and modal panels.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/color.h"
#include "engine/ui/ui_build.h"

namespace engine {
class Button;
class SceneObject;
class Sprite;
class Text;
}  // namespace engine

namespace ui_kit {

using engine::Color;
using engine::SceneObject;
using engine::Sprite;
using engine::Text;
using engine::ui::element;
using engine::ui::full_screen;
using engine::ui::image;
using engine::ui::text;

// The palette: a night-blue backdrop for panels, warm gold for stars and score, mint for "go on" buttons.
namespace palette {
inline const Color k_dim{0.02f, 0.03f, 0.08f, 0.55f};
inline const Color k_panel{0.07f, 0.08f, 0.18f, 1.0f};
inline const Color k_card{0.13f, 0.15f, 0.30f, 1.0f};
inline const Color k_gold{1.0f, 0.80f, 0.22f, 1.0f};
inline const Color k_slot{1.0f, 1.0f, 1.0f, 0.22f};
inline const Color k_mint{0.20f, 0.80f, 0.55f, 1.0f};
inline const Color k_sky{0.25f, 0.55f, 0.95f, 1.0f};
inline const Color k_violet{0.60f, 0.35f, 0.95f, 1.0f};
inline const Color k_ghost{1.0f, 1.0f, 1.0f, 0.12f};
inline const Color k_diamond{0.45f, 0.85f, 1.0f, 1.0f};
inline const Color k_soft_text{0.80f, 0.84f, 1.0f, 1.0f};
}  // namespace palette

bool inside_polygon(const std::vector<glm::vec2>& points, glm::vec2 p);

// The shapes every screen uses, drawn once per process (shared()) and handed to every build of a screen.
struct Pictures {
    static Pictures& shared();

    std::shared_ptr<Sprite> star, ring, disc, gem, heart, heart_outline, play, pause, lock, sound_on, sound_off,
        star_outline;
    std::map<std::pair<int, int>, std::shared_ptr<Sprite>> boxes, sheens;

    Pictures();
    // A rounded box drawn at its own size, so the corners stay round on every button and card.
    std::shared_ptr<Sprite> box(glm::vec2 size);
    // A rounded box of the same shape at low opacity: a light sheen over a card.
    std::shared_ptr<Sprite> sheen(glm::vec2 size);
};

Text* label(SceneObject* parent, std::string name, std::string value, glm::vec2 anchor, glm::vec2 position,
            glm::vec2 size, float font_size, Color color = engine::k_white, bool bold = false);

// A rounded button with a centred caption; the caption lets taps through to the button.
engine::Button* button(Pictures& pictures, SceneObject* parent, std::string name, std::string caption,
                       glm::vec2 anchor, glm::vec2 position, glm::vec2 size, Color color, float font_size = 34.0f);

// A panel that covers the screen with a dimmed backdrop which catches taps, so nothing under it is pressed.
SceneObject* modal(SceneObject* parent, std::string name, Color backdrop);

}  // namespace ui_kit
