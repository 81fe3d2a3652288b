// The overlap check of the menu's layout, shared by the headless check of the laid-out boxes and the window's
// check of the texts as drawn: parts of a frame (a row, a message card), of which texts lie on nothing.
#pragma once

#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/ui/rect.h"
#include "engine/ui/ui_rect.h"

namespace layout_check {

struct Part {
    std::string name;
    engine::Rect box;
    bool text = false;  // pictures may lie on each other (a badge on the disc); a text lies on nothing
};

inline bool overlap(const engine::Rect& a, const engine::Rect& b) {
    const engine::Rect i = a.intersect(b);
    return i.max.x - i.min.x > 0.01f && i.max.y - i.min.y > 0.01f;
}

inline bool inside(const engine::Rect& inner, const engine::Rect& outer) {
    constexpr float k_slack = 0.01f;
    return inner.min.x >= outer.min.x - k_slack && inner.min.y >= outer.min.y - k_slack &&
           inner.max.x <= outer.max.x + k_slack && inner.max.y <= outer.max.y + k_slack;
}

// Every pair of parts that overlap, and every part outside `frame`, as one line each.
inline std::vector<std::string> clashes(const std::vector<Part>& parts, const engine::Rect& frame) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (!inside(parts[i].box, frame)) out.push_back(parts[i].name + " leaves its frame");
        for (std::size_t j = i + 1; j < parts.size(); ++j)
            if ((parts[i].text || parts[j].text) && overlap(parts[i].box, parts[j].box)) out.push_back(parts[i].name + " over " + parts[j].name);
    }
    return out;
}

inline engine::Rect box_of(const engine::SceneObject* o) { return o->get_component<engine::UiRect>()->drawn_rect(); }

}  // namespace layout_check
