// The sync calibration, end to end and headless: the autoplayer opens the menu's sync screen, taps every click
// the moment it is heard from a sound card that plays late, and the offset found is that lateness; saved in the
// data folder, it puts the next run's touchdowns back on the beats as heard.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/headless_run.h"
#include "engine/io/log.h"
#include "menu/sync_settings.h"

namespace {

struct CalibrationTest : ::testing::Test {
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("tumbleroo-calibration-" +
                                 std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    void SetUp() override {
        std::filesystem::remove_all(dir);
        engine::log::set_echo(false);
    }
    void TearDown() override {
        engine::log::set_echo(true);
        std::filesystem::remove_all(dir);
    }
    HeadlessRun run(double latency_ms, bool calibrate, std::optional<float> offset_ms = std::nullopt) {
        AppOptions options;
        options.headless = options.autoplay = true;
        options.java = JavaChoice::Simulated;
        options.data_dir = dir.string();
        options.simulate_latency_ms = static_cast<float>(latency_ms);
        options.calibrate = calibrate;
        options.audio_offset_ms = offset_ms;
        return run_autoplay_headless(options);
    }
};

TEST_F(CalibrationTest, TheOffsetFoundIsTheSimulatedLatency) {
    for (double latency : {0.0, 25.0, 40.0, 90.0, 150.0}) {
        SCOPED_TRACE(latency);
        std::filesystem::remove_all(dir);
        const HeadlessRun r = run(latency, true);
        ASSERT_TRUE(r.calibrated_audio_offset_ms.has_value()) << r.stuck_reason;
        EXPECT_NEAR(*r.calibrated_audio_offset_ms, latency, 2.0);
        // Saved where the next run reads it.
        EXPECT_NEAR(sync_settings::load(dir).audio_offset_ms, *r.calibrated_audio_offset_ms, 1e-9);
    }
}

TEST_F(CalibrationTest, ASavedOffsetPutsTheTouchdownsOnTheBeatsAsHeard) {
    // Without an offset the ball lands as much before each beat is heard as the card is late.
    const HeadlessRun late = run(40.0, false);
    ASSERT_TRUE(late.reached_results) << late.stuck_reason;
    EXPECT_NEAR(late.summary.touchdown_error.mean_ms, 40.0, 1.0);
    EXPECT_EQ(late.summary.audio_latency_source, "unknown");

    // Calibrated once, the offset is saved and the next run (no option given) lands on the beats heard.
    ASSERT_TRUE(run(40.0, true).calibrated_audio_offset_ms.has_value());
    const HeadlessRun played = run(40.0, false);
    ASSERT_TRUE(played.reached_results) << played.stuck_reason;
    EXPECT_EQ(played.summary.result, "win");
    EXPECT_LE(played.summary.touchdown_error.max_ms, 1.0);
    EXPECT_LE(played.summary.shown_error.max_ms, 1.0);
    EXPECT_NEAR(played.summary.audio_latency_ms, 40.0, 2.0);
    EXPECT_NEAR(played.summary.audio_offset_ms, 40.0, 2.0);

    // The command line's offset wins for a run, and the file stays as it was.
    const HeadlessRun given = run(40.0, false, 0.0f);
    EXPECT_NEAR(given.summary.touchdown_error.mean_ms, 40.0, 1.0);
    EXPECT_NEAR(sync_settings::load(dir).audio_offset_ms, 40.0, 2.0);
    // The first hop, timed from the tap, waits for the offset too: its landing sits the manager's audio delay
    // (100 ms) before the beat as heard, with or without a late card.
    ASSERT_TRUE(played.summary.first_hop_ms.has_value());
    EXPECT_NEAR(*played.summary.first_hop_ms, -100.0, 1.0);
}

}  // namespace
