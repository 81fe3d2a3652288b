// Command-line parsing with CLI11.
#include "app/app_options.h"

#include <CLI/CLI.hpp>

std::optional<AppOptions> parse_options(int argc, char** argv, int& exit_code) {
    AppOptions o;
    CLI::App cli{"Tumbleroo: a ball hops along a track of tiles, one per beat of the song."};
    cli.add_flag("--headless", o.headless, "no window and no sound card: fixed time step, virtual audio clock");
    cli.add_flag("--autoplay", o.autoplay, "the built-in autoplayer plays through touch input");
    cli.add_option("--song", o.song, "catalogue index of the song to play")->check(CLI::NonNegativeNumber);
    auto* miss = cli.add_option_function<int>("--miss", [&](int k) { o.miss = k; },
                                              "the autoplayer steers away from tile K once");
    miss->check(CLI::NonNegativeNumber);
    cli.add_flag("--decline", o.decline, "after a miss, decline the revival video");
    cli.add_option_function<unsigned>("--seed", [&](unsigned s) { o.seed = s; }, "seed of the random source");
    cli.add_option_function<std::string>("--data-dir", [&](const std::string& d) { o.data_dir = d; },
                                         "folder of the player's progress");
    cli.add_option("--fps", o.fps, "frames per second of the headless clock")->check(CLI::Range(5.0f, 1000.0f));
    std::string ads = "on";
    cli.add_option("--ads", ads, "on: simulated ads; off: no video is ready, every interstitial fails")
        ->check(CLI::IsMember({"on", "off"}));
    cli.add_option_function<std::string>("--screenshot", [&](const std::string& f) { o.screenshot = f; },
                                         "write a PNG of the window at --at seconds of song time");
    cli.add_option("--at", o.screenshot_at, "song time of the screenshot, seconds");
    cli.add_option("--width", o.width, "window width")->check(CLI::Range(180, 4000));
    cli.add_option("--height", o.height, "window height")->check(CLI::Range(320, 4000));
    cli.add_option_function<std::string>("--summary", [&](const std::string& f) { o.summary_file = f; },
                                         "also write the autoplay summary line to this file");
    std::string vsync = "on";
    cli.add_option("--vsync", vsync, "on: the window presents at the display's rate where it can; off: at the game's target rate")
        ->check(CLI::IsMember({"on", "off"}));
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        exit_code = cli.exit(e);
        return std::nullopt;
    }
    o.ads = ads == "on";
    o.vsync = vsync == "on";
    return o;
}
