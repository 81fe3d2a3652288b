// The menu scene: the root ZedurorGame that survives scene loads, the menu screen with its song lists, tab bar
// and panels, the ball shop, the loading screen and the sound controller.
#pragma once

namespace engine {
class Scene;
}

// The menu's layout, in canvas units of the 540 x 960 portrait canvas.
namespace menu_layout {

inline constexpr float k_top_bar_height = 96.0f;  // diamonds, stars and the sound switch; never scrolls
inline constexpr float k_header_height = 360.0f;  // current song, play button and the menu's buttons
inline constexpr float k_tab_bar_height = 76.0f;
inline constexpr float k_row_height = 116.0f;
inline constexpr float k_row_width = 510.0f;
inline constexpr float k_row_spacing = 10.0f;

}  // namespace menu_layout

// Builds the scene's objects, components and templates (the factory registered at build index 1).
void build_menu_scene(engine::Scene& scene);
