// One whole autoplayed run without a window: the app starts, the autoplayer plays to the results, the app
// quits (so the record is saved).
#pragma once

#include <string>

#include "app/app_options.h"
#include "app/autoplayer.h"

struct HeadlessRun {
    AutoplaySummary summary;
    bool reached_results = false;
    std::string stuck_reason;
    bool saved = false;  // the final save of the record succeeded
    bool java_missing = false;  // --java jni and our Java side did not start: nothing was played
};

HeadlessRun run_autoplay_headless(const AppOptions& options);
