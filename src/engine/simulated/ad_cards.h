// The full-screen ad cards of the simulated ad network, built from engine UI objects in an overlay canvas.
#pragma once

#include <functional>
#include <string>

#include "engine/core/handle.h"

namespace engine {

class World;
class SceneObject;
class AdCardDriver;
class Image;
class Text;

// One card at a time, drawn above everything else the game shows (its canvas sorts last). The overlay
// survives scene loads; it is built on the first show.
class AdCards {
public:
    // Sort order of the overlay canvas: above every canvas of the game.
    static constexpr int k_sort_order = 30000;

    explicit AdCards(World& world);
    ~AdCards();
    AdCards(const AdCards&) = delete;
    AdCards& operator=(const AdCards&) = delete;

    // A video card: counts `seconds` of real frame time down, then closes and calls done(true); the "×"
    // button closes it at once with done(false). done runs on the main loop, once.
    void show_video(const std::string& title, float seconds, std::function<void(bool finished)> done);
    // An interstitial card with a "×" button; closed() runs on the main loop when the player closes it.
    void show_interstitial(const std::string& title, std::function<void()> closed);
    bool showing() const;
    // As if the player pressed "×" (the autoplayer, tests).
    void close();
    // Seconds left on the video card's countdown; 0 when none plays.
    float seconds_left() const;
    // The overlay's root (null before the first show), for tests that press its button.
    SceneObject* overlay() const;
    SceneObject* close_button() const;

private:
    friend class AdCardDriver;
    void build();
    void refresh();
    // Advances the video card's countdown by real seconds.
    void tick(float seconds);
    void finish(bool finished);

    World& m_world;
    Handle<SceneObject> m_root;
    Handle<SceneObject> m_card;
    Handle<SceneObject> m_close;
    Handle<SceneObject> m_ring;
    Handle<SceneObject> m_art;
    Handle<SceneObject> m_pill;
    Handle<Image> m_ring_fill;
    Handle<Image> m_bar;
    Handle<Text> m_kind, m_title, m_slogan, m_count, m_note;
    // The driver lives on m_root; it forgets this owner when the cards go first.
    Handle<AdCardDriver> m_driver_handle;
    std::function<void(bool)> m_done;
    float m_total = 0.0f;
    float m_left = 0.0f;
    bool m_video = false;
    bool m_showing = false;
    int m_back_key_hook = 0;
};

}  // namespace engine
