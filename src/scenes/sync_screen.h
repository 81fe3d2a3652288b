// The menu's sync calibration screen and the small "SYNC" entry that opens it.
#pragma once

namespace engine {
class SceneObject;
}
namespace ui_kit {
struct Pictures;
}

// Builds the screen (hidden) over the menu's `screen` and its entry in the header's bottom-left corner, beside
// the row of the menu's buttons.
engine::SceneObject* build_sync_screen(ui_kit::Pictures& pictures, engine::SceneObject* screen,
                                       engine::SceneObject* header);
