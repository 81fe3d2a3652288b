// The scenes' names and build indexes, for every room that loads or looks for a scene; the scenes themselves
// are built and registered in scenes/.
#pragma once

inline constexpr int k_menu_build_index = 1;
inline constexpr const char* k_menu_scene = "Menu";
inline constexpr int k_gameplay_build_index = 2;
inline constexpr const char* k_gameplay_scene = "GamePlay";
