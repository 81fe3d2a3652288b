// The services' entry points on the menu: three cross-promotion buttons, a rate button and the rating popup's
// button, with DemoScript (pause reporting, the back key, the "game_over" interstitial) on the menu's screen.
#pragma once

namespace engine {
class SceneObject;
}

namespace ui_kit {
struct Pictures;
}

// `screen`: the menu's screen root (a canvas; DemoScript lives there, so the back key works while the menu
// shows). `header`: where the buttons go, beside the current song's disc.
void build_menu_glue(ui_kit::Pictures& pictures, engine::SceneObject* screen, engine::SceneObject* header);
