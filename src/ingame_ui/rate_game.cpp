// The rating prompts' way to the store page.
#include "ingame_ui/rate_game.h"

#include "engine/io/log.h"
#include "sdk/constant_sdk.h"

void rate_game() {
    if (!ConstantSdk::sdkControl) {
        engine::log::warning("RateGame: no services control; the splash did not run");
        return;
    }
    ConstantSdk::sdkControl->RateGame();
}
