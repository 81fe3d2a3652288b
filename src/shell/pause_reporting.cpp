// The app's pause, resume and quit, reported to the services library.
#include "shell/pause_reporting.h"

#include "engine/io/log.h"
#include "sdk/constant_sdk.h"

void report_app_pause(bool paused) {
    if (!ConstantSdk::sdkControl) return;
    if (paused) {
        engine::log::info("ONPaused");
        ConstantSdk::sdkControl->OnPause();
    } else {
        engine::log::info("OnResume");
        ConstantSdk::sdkControl->OnResume();
    }
}

void report_app_quit() {
    if (ConstantSdk::sdkControl) ConstantSdk::sdkControl->OnPause();
}
