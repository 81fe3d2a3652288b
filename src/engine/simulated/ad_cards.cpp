// The ad cards: a dark full-screen veil, a rounded card with a countdown ring or a promotion, and a close button.
#include "engine/simulated/ad_cards.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_build.h"
#include "engine/ui/ui_rect.h"

namespace engine {

// Counts the video card down with real frame time (a paused game does not freeze an ad).
class AdCardDriver : public ComponentOf<AdCardDriver> {
public:
    // Not owning: the AdCards destructor clears it, so an update or click that arrives later finds
    // null and does nothing.
    AdCards* owner = nullptr;
    void on_update() override {
        if (owner) owner->tick(world().time.unscaled_delta_time);
    }
};

namespace {

const Color k_veil{0.04f, 0.03f, 0.09f, 0.94f};
const Color k_card{0.22f, 0.15f, 0.42f, 1.0f};
const Color k_card_top{0.33f, 0.22f, 0.58f, 1.0f};
const Color k_accent{1.0f, 0.78f, 0.26f, 1.0f};
// White at 14% opacity lightens whatever lies under it; the unfilled parts of the ring and the
// progress bar use it.
const Color k_soft{1.0f, 1.0f, 1.0f, 0.14f};
const Color k_text{1.0f, 1.0f, 1.0f, 1.0f};
const Color k_muted{0.86f, 0.82f, 0.96f, 1.0f};

}  // namespace

// No overlay is made here; that waits for the first show. The hook captures `this`, so the
// destructor has to remove it.
AdCards::AdCards(World& world) : m_world(world) {
    // The back key closes a card as the "×" does, before anything under it hears the key.
    m_back_key_hook = m_world.add_frame_start_hook([this] {
        // The test for a showing card comes first, so the key is taken only while a card is up and
        // otherwise stays available to the game.
        if (showing() && m_world.input.take_key_down(Key::Escape)) close();
    });
}

AdCards::~AdCards() {
    m_world.remove_frame_start_hook(m_back_key_hook);
    if (SceneObject* root = m_root.get()) {
        // The close button's handler reaches the cards through this same pointer, so clearing it
        // cuts off both the countdown and the button before the overlay goes.
        if (auto* d = m_driver_handle.get()) d->owner = nullptr;
        root->set_active(false);
        m_world.destroy(root);
    }
}

void AdCards::build() {
    // One overlay serves both kinds of card: later shows only change its texts and switch its
    // groups on or off.
    if (m_root) return;
    SceneObject* root = m_world.create_object("AdOverlay");
    m_world.keep_across_loads(root);
    auto* canvas = root->add_component<Canvas>();
    canvas->sort_order = k_sort_order;
    root->add_component<UiRect>()->stretch();
    auto* driver = root->add_component<AdCardDriver>();
    driver->owner = this;
    m_driver_handle = Handle<AdCardDriver>(driver);

    // The veil covers the whole screen and catches every tap: the game underneath waits.
    SceneObject* veil = root->create_child("Veil");
    veil->add_component<UiRect>()->stretch();
    ui::image(veil, nullptr, k_veil, true);

    // Boxes anchored at the card's top are placed by their top edge, those at its foot by their bottom edge.
    SceneObject* card = ui::element(veil, "Card", {0.5f, 0.5f}, {0.0f, 10.0f}, {450.0f, 640.0f});
    ui::image(card, nullptr, k_card);
    SceneObject* band = ui::element(card, "Band", {0.5f, 1.0f}, {0.0f, 0.0f}, {450.0f, 230.0f});
    ui::image(band, nullptr, k_card_top);
    m_card = Handle<SceneObject>(card);

    SceneObject* kind = ui::element(card, "Kind", {0.5f, 1.0f}, {0.0f, -26.0f}, {300.0f, 30.0f});
    m_kind = Handle<Text>(ui::text(kind, "AD", 20.0f, k_muted, true));
    SceneObject* title = ui::element(card, "Title", {0.5f, 1.0f}, {0.0f, -70.0f}, {420.0f, 60.0f});
    m_title = Handle<Text>(ui::text(title, "Tumbleroo", 42.0f, k_text, true));
    SceneObject* slogan = ui::element(card, "Slogan", {0.5f, 1.0f}, {0.0f, -134.0f}, {400.0f, 40.0f});
    m_slogan = Handle<Text>(ui::text(slogan, "Hop to the beat", 24.0f, k_muted, false));

    // The countdown ring: an accent disc filled radially, a card-coloured disc inside it, the seconds on top.
    SceneObject* ring = ui::element(card, "Ring", {0.5f, 0.5f}, {0.0f, -40.0f}, {160.0f, 160.0f});
    ui::image(ring, nullptr, k_soft);
    // The arc is 160 across and the hole drawn over it 132, so a band (160 - 132) / 2 = 14 units
    // wide stays visible.
    SceneObject* ring_fill = ui::element(ring, "RingFill", {0.5f, 0.5f}, {0.0f, 0.0f}, {160.0f, 160.0f});
    Image* arc = ui::image(ring_fill, nullptr, k_accent);
    arc->fill_method = FillMethod::Radial360;
    arc->fill_origin = FillOrigin::Top;
    arc->fill_clockwise = true;
    m_ring_fill = Handle<Image>(arc);
    SceneObject* hole = ui::element(ring, "Hole", {0.5f, 0.5f}, {0.0f, 0.0f}, {132.0f, 132.0f});
    ui::image(hole, nullptr, k_card);
    SceneObject* count = ui::element(ring, "Count", {0.5f, 0.5f}, {0.0f, 0.0f}, {130.0f, 100.0f});
    m_count = Handle<Text>(ui::text(count, "3", 72.0f, k_text, true));
    m_ring = Handle<SceneObject>(ring);

    // The promotion's picture, drawn from discs: a glowing stage and a ball resting on it.
    SceneObject* art = ui::element(card, "Art", {0.5f, 0.5f}, {0.0f, -30.0f}, {150.0f, 150.0f});
    ui::image(art, nullptr, Color(k_accent.x, k_accent.y, k_accent.z, 0.22f));
    SceneObject* stage = ui::element(art, "Stage", {0.5f, 0.5f}, {0.0f, 0.0f}, {116.0f, 116.0f});
    ui::image(stage, nullptr, k_accent);
    SceneObject* ball = ui::element(art, "Ball", {0.5f, 0.5f}, {0.0f, 6.0f}, {62.0f, 62.0f});
    ui::image(ball, nullptr, Color(1.0f, 0.97f, 0.92f, 1.0f));
    m_art = Handle<SceneObject>(art);

    SceneObject* note = ui::element(card, "Note", {0.5f, 0.0f}, {0.0f, 150.0f}, {400.0f, 40.0f});
    m_note = Handle<Text>(ui::text(note, "", 24.0f, k_muted, false));

    // A progress bar along the card's foot.
    SceneObject* track = ui::element(card, "Track", {0.5f, 0.0f}, {0.0f, 86.0f}, {340.0f, 14.0f});
    ui::image(track, nullptr, k_soft);
    SceneObject* bar = ui::element(track, "Bar", {0.5f, 0.5f}, {0.0f, 0.0f}, {340.0f, 14.0f});
    Image* bar_image = ui::image(bar, nullptr, k_accent);
    bar_image->fill_method = FillMethod::Horizontal;
    bar_image->fill_origin = FillOrigin::Left;
    m_bar = Handle<Image>(bar_image);

    // The promotion's call to action: only a picture, as on a phone only the store would open.
    SceneObject* pill = ui::element(card, "Install", {0.5f, 0.0f}, {0.0f, 60.0f}, {260.0f, 64.0f});
    ui::image(pill, nullptr, k_accent);
    SceneObject* pill_text = ui::element(pill, "Label", {0.5f, 0.5f}, {0.0f, 0.0f}, {260.0f, 64.0f});
    ui::text(pill_text, "INSTALL", 28.0f, Color(0.2f, 0.12f, 0.3f, 1.0f), true);
    m_pill = Handle<SceneObject>(pill);

    SceneObject* close = ui::element(card, "Close", {1.0f, 1.0f}, {-22.0f, -22.0f}, {52.0f, 52.0f});
    ui::image(close, nullptr, Color(0.0f, 0.0f, 0.0f, 0.35f), true);
    auto* button = close->add_component<Button>();
    // The handler captures a handle instead of `this` because the button belongs to the world's
    // overlay, not to the cards. A click then checks that the driver still exists and still has an
    // owner.
    Handle<AdCardDriver> driver_handle = m_driver_handle;
    button->on_click.add([driver_handle] {
        if (auto* d = driver_handle.get(); d && d->owner) d->owner->close();
    });
    SceneObject* cross = ui::element(close, "Cross", {0.5f, 0.5f}, {0.0f, 2.0f}, {52.0f, 52.0f});
    ui::text(cross, "\xC3\x97", 38.0f, k_text, true);  // U+00D7 multiplication sign
    m_close = Handle<SceneObject>(close);

    m_root = Handle<SceneObject>(root);
    // Stays hidden until a show has filled in the texts and switches it on.
    root->set_active(false);
}

void AdCards::show_video(const std::string& title, float seconds, std::function<void(bool finished)> done) {
    build();
    m_video = true;
    // The floor keeps refresh() from dividing by zero: a request for 0 seconds becomes 0.01 and
    // still ends through tick(), with done(true).
    m_total = std::max(seconds, 0.01f);
    m_left = m_total;
    m_done = std::move(done);
    m_kind->set_text(title);
    m_title->set_text("Tumbleroo");
    m_slogan->set_text("Every beat, one hop");
    m_ring->set_active(true);
    // The handle points at the fill; its parent is the track, so switching the parent hides or
    // shows the whole progress bar.
    m_bar->object()->parent()->set_active(true);
    m_art->set_active(false);
    m_pill->set_active(false);
    m_showing = true;
    // Runs before the root is switched on, so the card never appears with the count or note of an
    // earlier one.
    refresh();
    m_root->set_active(true);
}

// With m_video false, tick() and refresh() return at once, so this card has no countdown and stays
// up until close() is called.
void AdCards::show_interstitial(const std::string& title, std::function<void()> closed) {
    build();
    m_video = false;
    m_total = m_left = 0.0f;
    // Wrapped to fit m_done, so finish() can end both kinds of card the same way; the finished
    // flag is dropped, and an empty `closed` is allowed.
    m_done = [closed = std::move(closed)](bool) {
        if (closed) closed();
    };
    m_kind->set_text(title);
    m_title->set_text("Tumbleroo Deluxe");
    m_slogan->set_text("More songs, more balls");
    m_note->set_text("Close with \xC3\x97 to play on");
    m_ring->set_active(false);
    m_bar->object()->parent()->set_active(false);
    m_art->set_active(true);
    m_pill->set_active(true);
    m_showing = true;
    m_root->set_active(true);
}

void AdCards::refresh() {
    if (!m_video) return;
    // Rounds up so that a started second still counts: 2.1 left shows 3. The small offset absorbs
    // float error: 2.00005 left shows 2, where a bare ceil would show 3. At 0 left the result is 0
    // and the note changes.
    int whole = static_cast<int>(std::ceil(m_left - 1e-4f));
    m_count->set_text(std::to_string(std::max(whole, 0)));
    m_note->set_text(whole > 0 ? fmt::format("Reward in {} s", whole) : "Reward granted");
    // The ring empties while the bar fills: with 2 of 5 seconds left, done is 0.6, so the ring
    // shows 0.4 and the bar 0.6.
    float done = 1.0f - m_left / m_total;
    m_ring_fill->fill_amount = 1.0f - done;
    m_bar->fill_amount = done;
}

// Called from the driver's update. The time left is clamped at 0, and the final state is written
// to the card before finish(true) hides it and reports.
void AdCards::tick(float seconds) {
    if (!m_showing || !m_video) return;
    m_left = std::max(0.0f, m_left - seconds);
    refresh();
    if (m_left <= 0.0f) finish(true);
}

bool AdCards::showing() const { return m_showing; }

void AdCards::close() {
    // Does nothing when no card is up, so a second press cannot report the same card twice.
    if (m_showing) finish(false);
}

float AdCards::seconds_left() const { return m_showing && m_video ? m_left : 0.0f; }

SceneObject* AdCards::overlay() const { return m_root.get(); }

SceneObject* AdCards::close_button() const { return m_close.get(); }

void AdCards::finish(bool finished) {
    m_showing = false;
    if (SceneObject* root = m_root.get()) root->set_active(false);
    // The callback is moved out and the card already marked as gone before the call, so the
    // callback may show another card at once: its new m_done and m_showing are not overwritten
    // afterwards. The explicit null is needed because a moved-from std::function has no specified
    // content.
    auto done = std::move(m_done);
    m_done = nullptr;
    if (done) done(finished);
}

}  // namespace engine
