// The command line of the game.
#pragma once

#include <optional>
#include <string>

struct AppOptions {
    bool headless = false;
    bool autoplay = false;
    int song = 0;
    std::optional<int> miss;  // the autoplayer steers away from this tile once
    bool decline = false;     // after a miss: decline the revival video
    std::optional<unsigned> seed;  // headless runs default to 1; a window plays with a fresh seed
    std::optional<std::string> data_dir;
    float fps = 50.0f;
    bool ads = true;
    std::optional<std::string> screenshot;
    float screenshot_at = 8.0f;  // song seconds
    int width = 540;
    int height = 960;
    std::optional<std::string> summary_file;  // also write the autoplay summary here
    bool vsync = true;  // the window: the display sets the pace where it can; off: the target frame rate
};

// Parses argv; on a bad command line prints the reason and returns the exit code in `exit_code`.
std::optional<AppOptions> parse_options(int argc, char** argv, int& exit_code);
