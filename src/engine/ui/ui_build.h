// Short hands for building UI trees in code: a placed box, a full-screen box, an image, a text.
#pragma once

#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/scene_object.h"
#include "engine/render/color.h"
#include "engine/render/sprite.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"

namespace engine::ui {

// A child of parent with a UiRect placed at `position` (canvas units) from `anchor`, `size` big.
inline SceneObject* element(SceneObject* parent, std::string name, glm::vec2 anchor, glm::vec2 position,
                            glm::vec2 size) {
    SceneObject* o = parent->create_child(std::move(name));
    o->add_component<UiRect>()->place(anchor, position, size);
    return o;
}

// A child of parent that covers it.
inline SceneObject* full_screen(SceneObject* parent, std::string name) {
    SceneObject* o = parent->create_child(std::move(name));
    o->add_component<UiRect>()->stretch();
    return o;
}

// A picture (or a plain box when sprite is null) tinted by color; catches_taps blocks taps to what is under it.
inline Image* image(SceneObject* o, std::shared_ptr<Sprite> sprite, Color color, bool catches_taps = false) {
    auto* img = o->add_component<Image>();
    img->sprite = std::move(sprite);
    img->color = color;
    img->raycast_target = catches_taps;
    return img;
}

inline Text* text(SceneObject* o, std::string value, float font_size, Color color = k_white, bool bold = false) {
    auto* t = o->add_component<Text>();
    t->set_text(std::move(value));
    t->font_size = font_size;
    t->color = color;
    t->bold = bold;
    return t;
}

}  // namespace engine::ui
