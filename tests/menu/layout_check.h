// The overlap check of the menu's layout, shared by the headless check of the laid-out boxes and the window's
// check of the texts as drawn: parts of a frame (a row, a message card), of which texts lie on nothing.
#pragma once

#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/ui/rect.h"
#include "engine/ui/ui_rect.h"
#include "menu/thanh_song.h"
#include "engine/ui/image.h"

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

// Everything a song row can show, each handed to `add` (a picture or button: its object) or `add_text` (a
// text), which take its place as the check in hand measures it.
template <class AddPart, class AddText>
void row_parts(const thanhSong& r, AddPart add, AddText add_text) {
    add_text("title", r.txtNameSong);
    add_text("line under the title", r.txtUnlock);
    add("disc", r.avaSong->object());
    add("gift", r.Gift);
    add("best score", r.highscore);
    add("stars", r.star);
    add("heart", r.imgLike->object());
    for (engine::SceneObject* b : r.btnType) add("button " + b->name(), b);
}

// Messages the menu shows, the longest it can show among them.
inline const std::vector<std::string>& menu_messages() {
    static const std::vector<std::string> messages = {
        "Internet connection error!",
        "Watch ads Failed!",
        "Coming Soon",
        "Out of diamond",
        "Song load fail!",
        "One song at a time: wait for the import that is running.",
        "Could not open the store page. No browser or store app started.",
        "This is not an MP3 file: /a/rather/long/folder/name/of/the/player/with/a/very-long-file-name.mp3",
        "This is not an MP3 file (it does not begin with an MPEG audio frame). Only MP3 files can be added to "
        "your songs; drop another file or use --import.",
    };
    return messages;
}

}  // namespace layout_check
