// The calibration screen's behaviour: the click track, the taps and their offset, the slider.
#include "menu/sync_calibration.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_player.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/io/log.h"
#include "engine/platform/paths.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "menu/controll_menu.h"

namespace {

// Measures the two sync offsets in two steps over one looping click track. on_enable remembers the
// offsets in force and starts the clicks; on_update then either collects taps, until a full round
// agrees on an audio offset, or lets the player drag the visual offset. Both steps write to m_now
// and apply it at once, so the effect is heard and seen while adjusting. Done saves m_now, Cancel
// puts m_before back, and both close the screen, where on_disable stops the clicks and resumes the
// music.
constexpr int k_rate = 44100;

// A missing object or one without a UiRect gives a default rectangle.
engine::Rect screen_box(engine::SceneObject* o) {
    auto* r = o ? o->get_component<engine::UiRect>() : nullptr;
    return r ? r->screen_rect() : engine::Rect{};
}

}  // namespace

std::shared_ptr<engine::AudioClip> SyncCalibration::make_click_track() {
    // 0.6 s at 44100 Hz is 26460 frames, so the eight beats make 211680 frames, or 4.8 s. The loop
    // is a whole number of periods, which keeps the clicks evenly spaced across its seam.
    const auto period = static_cast<std::size_t>(k_period * k_rate);
    std::vector<float> samples(period * k_beats * 2, 0.0f);
    // A short, sharp click starting exactly on its sample: a decaying tone, higher on the loop's first beat.
    const std::size_t click = k_rate / 50;
    for (int beat = 0; beat < k_beats; ++beat) {
        const double hz = beat == 0 ? 1760.0 : 1320.0;
        for (std::size_t i = 0; i < click; ++i) {
            const double t = static_cast<double>(i) / k_rate;
            const auto v = static_cast<float>(0.6 * std::exp(-t * 220.0) * std::sin(2.0 * 3.14159265358979 * hz * t));
            // Samples are interleaved stereo, hence the doubled index; the same value goes to left
            // and right.
            const std::size_t at = (static_cast<std::size_t>(beat) * period + i) * 2;
            samples[at] = samples[at + 1] = v;
        }
    }
    return engine::AudioClip::from_samples("sync clicks", k_rate, 2, std::move(samples));
}

void SyncCalibration::on_create() { Instance = engine::Handle<SyncCalibration>(this); }

void SyncCalibration::on_destroy() {
    if (Instance.get() == this) Instance = {};
}

void SyncCalibration::on_enable() {
    // Only the clicks are heard while the player taps along them: the menu's music waits.
    ControllMenu* menu = ControllMenu::Instance.get();
    // Remembered only if it was playing, so that on_disable doesn't start music that was silent
    // before.
    m_music = menu && menu->audioBG && menu->audioBG->is_playing() ? menu->audioBG : nullptr;
    if (m_music) m_music->pause();
    // Taken before Retry, whose texts show m_now, and kept in m_before for Cancel.
    m_before = m_now = sync_settings::current();
    Retry();
    if (track) {
        // The clip is made at the first opening and reused afterwards.
        if (!track->clip()) track->set_clip(make_click_track());
        track->loop = true;
        track->play();
    }
}

void SyncCalibration::on_disable() {
    if (track) track->stop();
    if (m_music) m_music->resume();
    // Forgotten after resuming, so a later close can't resume it a second time.
    m_music = nullptr;
    m_dragging = false;
}

void SyncCalibration::Retry() {
    m_taps.clear();
    m_step = Step::Tapping;
    if (sliding_part) sliding_part->set_active(false);
    show_texts();
}

// Without a track the clock stands at 0, and the marker rests at its lowest point.
double SyncCalibration::clock() const { return track ? track->time() : 0.0; }

void SyncCalibration::on_update() {
    if (m_step == Step::Tapping) {
        take_taps();
    } else {
        slide();
    }
    show_marker();
}

void SyncCalibration::take_taps() {
    const engine::Input& in = world().input;
    const engine::Rect box = screen_box(pad);
    bool tapped = false;
    // Fingers landing in the same frame count as one tap, and only where they begin: sliding into
    // the pad is no tap.
    for (const engine::Touch& t : in.touches()) tapped |= t.phase == engine::TouchPhase::Began && box.contains(t.position);
    if (!tapped) return;
    // The press came a little before this frame's moment, where the clock was read.
    m_taps.add_tap(clock() - in.press_age());
    if (m_taps.taps() < k_taps) {
        show_texts();
        return;
    }
    const std::optional<double> late = m_taps.offset();
    // Set before the texts are shown, since it picks the caption. After an uneven round it stays
    // true through the next one, so the player goes on reading why the count restarted.
    m_uneven = !late;
    if (!late) {
        std::string taps;
        // Deviations are in seconds: 0.012 is logged as 12.
        for (double d : m_taps.deviations()) taps += fmt::format(" {:.0f}", d * 1000.0);
        engine::log::info("Sync: the taps agree too little (ms from their clicks:" + taps + "); again");
        m_taps.clear();
        show_texts();
        return;
    }
    // The taps were read on the clock with the old offset in force: the new one is on top of it.
    // Kept to a hundredth of a millisecond: finer is below any tap's precision.
    m_now.audio_offset_ms = std::round(std::clamp(m_before.audio_offset_ms + *late * 1000.0, -sync_settings::k_limit_ms,
                                                  sync_settings::k_limit_ms) * 100.0) / 100.0;
    last_audio_offset_ms = m_now.audio_offset_ms;
    sync_settings::apply(world(), m_now);
    engine::log::info(fmt::format("Sync: taps {:.1f} ms after the clicks; audio offset {:.1f} ms", *late * 1000.0,
                                  m_now.audio_offset_ms));
    m_step = Step::Sliding;
    if (sliding_part) sliding_part->set_active(true);
    show_texts();
}

void SyncCalibration::slide() {
    const engine::Input& in = world().input;
    const engine::Rect box = screen_box(slider);
    for (const engine::Touch& t : in.touches()) {
        // A drag has to begin on the slider but may then leave it; the clamp below holds the value
        // at the nearer end.
        if (t.phase == engine::TouchPhase::Began && box.contains(t.position)) m_dragging = true;
        if (t.phase == engine::TouchPhase::Ended || t.phase == engine::TouchPhase::Canceled) m_dragging = false;
        // The width test also keeps the division below from dividing by zero while the slider has
        // no size.
        if (!m_dragging || box.max.x <= box.min.x) continue;
        const double along = std::clamp((t.position.x - box.min.x) / (box.max.x - box.min.x), 0.0f, 1.0f);
        // Maps 0..1 to -150..150 ms. On a slider from x = 100 to 500, a touch at 400 is 0.75 along
        // and gives +75 ms; the middle gives 0.
        set_visual_offset_ms((along * 2.0 - 1.0) * k_visual_range_ms);
    }
}

void SyncCalibration::set_visual_offset_ms(double ms) {
    // Whole milliseconds, as the readout shows them.
    m_now.visual_offset_ms = std::round(ms);
    sync_settings::apply(world(), m_now);
    show_texts();
}

void SyncCalibration::show_marker() {
    if (marker) {
        // A bounce per click, lowest on the click: the frame's clock is taken when it is seen.
        const double phase = clock() / k_period - std::floor(clock() / k_period);
        // A parabola that is 0 at both ends of the period and 1 in its middle: a quarter of the
        // way in it is 0.75, which is 120 of the default height of 160.
        const auto height = static_cast<float>(4.0 * phase * (1.0 - phase)) * bounce_height;
        if (auto* r = marker->get_component<engine::UiRect>()) r->anchored_position.y = height;
    }
    if (slider) {
        if (engine::SceneObject* knob = slider->find_child("knob")) {
            auto* r = knob->get_component<engine::UiRect>();
            auto* track_box = slider->get_component<engine::UiRect>();
            if (r && track_box) {
                // The reverse of the mapping in slide: +75 ms is 0.75 along, a quarter of the
                // track's width to the right of the knob's anchor.
                const double along = (m_now.visual_offset_ms / k_visual_range_ms + 1.0) * 0.5;
                r->anchored_position.x = static_cast<float>((along - 0.5) * track_box->size.x);
            }
        }
    }
}

void SyncCalibration::show_texts() {
    if (caption) {
        if (m_step == Step::Tapping) {
            caption->set_text(m_uneven ? fmt::format("Too uneven: tap again ({} / {})", m_taps.taps(), k_taps)
                                       : fmt::format("Tap on every click ({} / {})", m_taps.taps(), k_taps));
        } else {
            caption->set_text("Slide until the ball lands on the click");
        }
    }
    if (readout)
        readout->set_text(fmt::format("audio {:+.0f} ms   visual {:+.0f} ms", m_now.audio_offset_ms, m_now.visual_offset_ms));
}

void SyncCalibration::Done() {
    sync_settings::apply(world(), m_now);
    // A failed save is logged by save itself; the screen closes all the same and the offsets stay
    // in force for this run.
    if (sync_settings::save(engine::data_dir(), m_now))
        engine::log::info(fmt::format("Sync: saved audio {:.1f} ms, visual {:.1f} ms", m_now.audio_offset_ms,
                                      m_now.visual_offset_ms));
    object()->set_active(false);
}

void SyncCalibration::Cancel() {
    m_now = m_before;
    // Needed because the taps and the slider have already applied their values to the world.
    sync_settings::apply(world(), m_before);
    object()->set_active(false);
}
