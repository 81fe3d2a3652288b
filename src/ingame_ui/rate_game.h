// The rating prompts' way to the store page: the shared services control's RateGame.
#pragma once

// ConstantSdk::sdkControl->RateGame(); without a services control (the splash did not run) one warning line.
void rate_game();
