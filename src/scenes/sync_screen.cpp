// The calibration screen, built in code: the tap pad with the bouncing marker, the slider, its buttons.
#include "scenes/sync_screen.h"

#include "engine/audio/audio_output.h"  // AudioPlayer is made here: its voice type must be complete
#include "engine/audio/audio_player.h"
#include "engine/core/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "menu/sync_calibration.h"
#include "scenes/ui_kit.h"

using namespace ui_kit;

// Assembles a calibration panel and wires it to one SyncCalibration component, which holds
// pointers to the objects it works with: the audio player, caption, pad, marker, readout, slider
// and sliding part. The panel's three buttons call Retry, Done and Cancel on that component. The
// panel is built first and deactivated at the end, and the header's button only switches it back
// on, so the same objects serve each visit.
SceneObject* build_sync_screen(Pictures& pictures, SceneObject* screen, SceneObject* header) {
    SceneObject* panel = modal(screen, "SyncCalibration", palette::k_panel);
    panel->add_component<engine::AudioPlayer>();
    auto* sync = panel->add_component<SyncCalibration>();
    // The player has to be on the panel before this lookup, which fetches the one added just
    // above.
    sync->track = panel->get_component<engine::AudioPlayer>();
    label(panel, "txt_title", "SYNC", {0.5f, 1.0f}, {0.0f, -24.0f}, {400.0f, 56.0f}, 44.0f, palette::k_gold, true);
    sync->caption = label(panel, "txt_caption", "", {0.5f, 1.0f}, {0.0f, -92.0f}, {500.0f, 40.0f}, 26.0f);

    sync->pad = element(panel, "pad", {0.5f, 0.5f}, {0.0f, 40.0f}, {480.0f, 460.0f});
    image(sync->pad, pictures.box({480.0f, 460.0f}), palette::k_ghost, true);
    SceneObject* lane = element(sync->pad, "lane", {0.5f, 0.0f}, {0.0f, 70.0f}, {300.0f, 6.0f});
    image(lane, nullptr, palette::k_soft_text);
    // The marker is a child of the lane, so its position counts from the lane and moving the lane
    // moves both.
    sync->marker = element(lane, "marker", {0.5f, 0.0f}, {0.0f, 0.0f}, {70.0f, 70.0f});
    image(sync->marker, pictures.disc, palette::k_gold);
    sync->bounce_height = 260.0f;
    sync->readout = label(panel, "txt_offsets", "", {0.5f, 0.5f}, {0.0f, -218.0f}, {500.0f, 36.0f}, 24.0f,
                          palette::k_soft_text);

    // A full-size parent for the slider, TAP AGAIN and DONE, so one switch can show or hide all
    // three. BACK hangs on the panel itself and does not depend on it.
    sync->sliding_part = full_screen(panel, "Sliding");
    sync->slider = element(sync->sliding_part, "slider", {0.5f, 0.0f}, {0.0f, 130.0f}, {440.0f, 40.0f});
    image(sync->slider, pictures.box({440.0f, 40.0f}), palette::k_ghost, true);
    image(element(sync->slider, "knob", {0.5f, 0.5f}, {0.0f, 0.0f}, {40.0f, 40.0f}), pictures.disc, palette::k_sky);
    button(pictures, sync->sliding_part, "btn_again", "TAP AGAIN", {0.5f, 0.0f}, {0.0f, 190.0f}, {200.0f, 44.0f},
           palette::k_ghost, 22.0f)
        ->on_click.add(sync, &SyncCalibration::Retry);
    button(pictures, sync->sliding_part, "btn_done", "DONE", {0.5f, 0.0f}, {130.0f, 26.0f}, {200.0f, 64.0f},
           palette::k_mint, 30.0f)
        ->on_click.add(sync, &SyncCalibration::Done);
    button(pictures, panel, "btn_back", "BACK", {0.5f, 0.0f}, {-130.0f, 26.0f}, {200.0f, 64.0f}, palette::k_sky, 30.0f)
        ->on_click.add(sync, &SyncCalibration::Cancel);
    panel->set_active(false);

    // Left of the row of the menu's buttons, clear of the disc, the title and the icons above.
    button(pictures, header, "btn_sync", "SYNC", {0.0f, 0.0f}, {6.0f, 8.0f}, {64.0f, 34.0f}, palette::k_ghost, 18.0f)
        ->on_click.add_set_active(panel, true);
    return panel;
}
