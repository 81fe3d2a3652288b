// The "GamePlay" scene: the play area, the ball, the camera, the track templates and their tuning.
#pragma once

#include <cmath>

#include <glm/glm.hpp>

namespace engine {
class Scene;
}

// The authored values of the play screen. One second of song time is k_speednode units of z; the ball
// (radius k_ball_radius) lands with its centre at y = 0, on tile tops at k_pos_curent.y.
namespace gameplay_tuning {

// Beats 0.25 s to 0.7 s apart stand 2 to 5.6 units apart: far enough to read the rhythm, near enough that
// the track ahead fits on screen.
inline constexpr int k_speednode = 8;
// The song starts this long after the start tap, so the audio device is running before the first beat; the
// first hop is timed from the tap, the second one (timed against the song) absorbs the difference.
inline constexpr float k_delay_audio = 0.1f;
inline constexpr float k_ball_radius = 0.3f;
// Tile tops sit where the resting ball touches them; z 0, so tiles, pickups and landings share one scale.
inline constexpr glm::vec3 k_pos_curent{0.0f, -k_ball_radius, 0.0f};
// Wider than the ball by its own width on each side: a landing a little off centre counts, a hop next to
// the tile does not. Shorter than the smallest beat spacing (0.25 s = 2 units) so tiles never touch.
inline constexpr glm::vec3 k_tile_size{1.2f, 0.25f, 1.0f};
inline constexpr glm::vec3 k_first_note_size{1.6f, 0.25f, 1.6f};
// Hop heights: 2 units per second of hop, so quick beats give low hops and long gaps high ones.
inline constexpr float k_scale_height = 2.0f;
inline constexpr float k_min_height = 0.5f;
inline constexpr float k_max_height = 3.0f;
// Far enough for the ball's centre to reach the outer edge of the outermost tiles, and no further.
inline constexpr float k_min_x = -1.8f;
inline constexpr float k_max_x = 1.8f;
// Behind and above the ball, tilted down to look along the track.
inline constexpr glm::vec3 k_camera_position{0.0f, 6.0f, -7.5f};
inline constexpr float k_camera_pitch_degrees = 26.0f;
// The steering reads the finger 10 units in front of the camera; the resting ball lies deeper, at this
// distance along the camera's view axis (from (0, -6, 7.5), the ball seen from the camera, on an axis tilted
// 26 degrees down).
inline const float k_ball_view_depth =
    k_camera_position.y * std::sin(glm::radians(k_camera_pitch_degrees)) -
    k_camera_position.z * std::cos(glm::radians(k_camera_pitch_degrees));
// The screen's width in world units grows with the depth, so the gain depth / 10 moves the ball on screen
// exactly as far as the finger moved, whatever the window's size (half the screen is 3 units at the ball).
inline const float k_senstivity = k_ball_view_depth / 10.0f;
// The cleanup volume, relative to the ball: from 30 units behind it to 2.5 units behind it, so a tile is
// hidden only once the ball has left it for good (a revival puts the ball back on the tile it fell at).
inline constexpr float k_cleanup_near = 2.5f;
inline constexpr float k_cleanup_far = 30.0f;

}  // namespace gameplay_tuning

// Builds the scene's objects, components and templates (the factory registered as "GamePlay").
void build_gameplay_scene(engine::Scene& scene);
