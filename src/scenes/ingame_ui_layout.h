// Builds the play screen's UI canvas (HUD, tap-to-start, revival offer, results, rating prompt) and the rating popup.
#pragma once

namespace engine {
class Scene;
class SceneObject;
}  // namespace engine

// Creates the canvas (portrait 540 x 960) with every panel, text, image, button and animator that Game_UI,
// Score, EndGame_Manager and star_endgame name, the components wired to them and the buttons' click handlers
// bound. Returns the canvas root, which carries Game_UI; the results panel "pn_endgame" carries
// EndGame_Manager. A root object of `scene`, or a child of `parent` when given. Only the HUD and the
// tap-to-start panel start shown.
engine::SceneObject* build_ingame_ui(engine::Scene& scene, engine::SceneObject* parent = nullptr);

// A self-contained rating popup (starControl) under `parent`, which must lie in a canvas: five star buttons,
// the frame holding them, the feedback panel. Destroyed by its own close and high-rating paths.
engine::SceneObject* build_rating_popup(engine::SceneObject* parent);
