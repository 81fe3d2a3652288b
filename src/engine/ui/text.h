// A UI text (score, titles, messages): string, font size, colour, alignment, laid out in its UiRect.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/render/color.h"
#include "engine/render/text_label_3d.h"

namespace engine {

enum class VerticalAlign { Top, Middle, Bottom };

class Text : public ComponentOf<Text> {
public:
    void set_text(std::string text) { m_text = std::move(text); }
    const std::string& text() const { return m_text; }

    float font_size = 32.0f;  // canvas units (line height)
    Color color = k_white;
    TextAlign align = TextAlign::Center;
    VerticalAlign vertical_align = VerticalAlign::Middle;
    bool bold = false;
    bool wrap = true;              // break lines at the box's width
    bool raycast_target = false;   // texts let taps through to what lies under them unless set
    // A text too big for its box is drawn smaller, down to min_fit_scale of its size; a single line still too
    // long then ends in an ellipsis at the box's edge.
    bool shrink_to_fit = false;
    float min_fit_scale = 0.7f;

    bool is_drawn() const { return !m_text.empty() && is_active_and_enabled(); }

private:
    std::string m_text;
};

}  // namespace engine
