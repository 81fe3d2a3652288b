// Stand-in for the services control's store-page request: one log line and a counter.
#include "ingame_ui/rate_game_request.h"

#include "engine/io/log.h"

namespace {
int g_requests = 0;
}

void rate_game_request() {
    ++g_requests;
    engine::log::info("RateGame: store page requested");
}

int rate_game_request_count() { return g_requests; }
