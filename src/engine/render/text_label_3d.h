// A text floating in the world ("30%" on the loading screen's disc), facing the camera.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/render/color.h"

namespace engine {

enum class TextAlign { Left, Center, Right };

class TextLabel3D : public ComponentOf<TextLabel3D> {
public:
    void set_text(std::string text) { m_text = std::move(text); }
    const std::string& text() const { return m_text; }

    Color color = k_white;
    float character_size = 0.5f;  // height of one line in world units, before the object's scale
    TextAlign align = TextAlign::Center;  // about the object's position
    bool bold = false;
    bool face_camera = true;  // false: lies in the object's x-y plane, read from -z
    bool visible = true;

    bool is_drawn() const { return visible && !m_text.empty() && is_active_and_enabled(); }

private:
    std::string m_text;
};

}  // namespace engine
