// The app's pause, resume and quit, reported to the services library (the splash and DemoScript both do).
#pragma once

// Logs "ONPaused" / "OnResume" and calls OnPause() / OnResume() on ConstantSdk::sdkControl; nothing when
// there is no services control yet.
void report_app_pause(bool paused);
// The app quits: OnPause() on ConstantSdk::sdkControl.
void report_app_quit();
