// One whole autoplayed run without a window: the app starts, the autoplayer plays to the results, the app
// quits (so the record is saved).
#pragma once

#include <optional>
#include <string>

#include "app/app_options.h"
#include "app/autoplayer.h"

struct HeadlessRun {
    AutoplaySummary summary;
    bool reached_results = false;
    std::string stuck_reason;
    bool saved = false;  // the final save of the record succeeded
    bool java_missing = false;  // --java jni and our Java side did not start: nothing was played
    std::optional<double> calibrated_audio_offset_ms;  // a calibration run: the offset found
};

HeadlessRun run_autoplay_headless(const AppOptions& options);
