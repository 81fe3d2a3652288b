// Stand-in for the services control's store-page request (RateGame) until that control exists.
#pragma once

// Logs "RateGame: store page requested" and counts the request.
void rate_game_request();
// Requests made since the process started; tests compare it before and after.
int rate_game_request_count();
