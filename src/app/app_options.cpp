// Command-line parsing with CLI11, and the checks of what the command line asks against the game's content.
#include "app/app_options.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include <CLI/CLI.hpp>
#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include "data/catalogue.h"
#include "data/my_songs.h"
#include "engine/platform/paths.h"
#include "engine/io/asset_loader.h"
#include "gameplay/beat_map.h"

namespace {

// Numbers are plain decimal: "0x2", "0b10", "010" read as octal by some tools, "1e3" for a count, "nan" or
// "inf" all mean something the player did not intend, so they are refused rather than guessed at.
template <class Int>
Int decimal_integer(const std::string& option, const std::string& text, Int lo, Int hi) {
    Int value{};
    const char* first = text.data();
    const char* last = first + text.size();
    const bool digits_only = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
    auto [end, ec] = std::from_chars(first, last, value, 10);
    if (!digits_only || ec != std::errc() || end != last)
        throw CLI::ValidationError(option, fmt::format("\"{}\" is not a whole decimal number", text));
    if (value < lo || value > hi)
        throw CLI::ValidationError(option, fmt::format("{} is outside {} to {}", text, lo, hi));
    return value;
}

float decimal_number(const std::string& option, const std::string& text, float lo, float hi) {
    float value = 0.0f;
    const char* first = text.data();
    const char* last = first + text.size();
    const bool plain = !text.empty() && text.find_first_not_of("0123456789.-") == std::string::npos;
    auto [end, ec] = std::from_chars(first, last, value, std::chars_format::fixed);
    if (!plain || ec != std::errc() || end != last || !std::isfinite(value))
        throw CLI::ValidationError(option, fmt::format("\"{}\" is not a finite decimal number", text));
    if (value < lo || value > hi)
        throw CLI::ValidationError(option, fmt::format("{} is outside {} to {}", text, lo, hi));
    return value;
}

// True when `path` can be written without harming what is there: an existing file is opened for appending
// (never cut short), a new one is created and removed again.
bool can_write(const std::string& path, std::string& reason) {
    std::error_code ec;
    const bool existed = std::filesystem::exists(path, ec);
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    ::close(fd);
    if (!existed) ::unlink(path.c_str());
    return true;
}

}  // namespace

std::optional<AppOptions> read_command_line(int argc, char** argv, int& exit_code) {
    AppOptions o;
    CLI::App cli{"Tumbleroo: a ball hops along a track of tiles, one per beat of the song."};
    cli.add_flag("--headless", o.headless, "no window and no sound card: fixed time step, virtual audio clock");
    cli.add_flag("--autoplay", o.autoplay, "the built-in autoplayer plays through touch input");
    cli.add_option_function<std::string>(
        "--song", [&](const std::string& s) { o.song = decimal_integer("--song", s, 0, 1'000'000); },
        "catalogue index of the song to play");
    cli.add_option_function<std::string>(
        "--miss", [&](const std::string& s) { o.miss = decimal_integer("--miss", s, 0, 100'000'000); },
        "the autoplayer steers away from tile K once");
    cli.add_flag("--decline", o.decline, "after a miss, decline the revival video");
    cli.add_option_function<std::string>(
        "--ball", [&](const std::string& s) { o.ball = decimal_integer("--ball", s, 0, 1'000'000); },
        "the autoplayer buys (if it can) and chooses ball B in the shop first");
    cli.add_option_function<std::string>(
        "--seed", [&](const std::string& s) { o.seed = decimal_integer<unsigned>("--seed", s, 0u, UINT32_MAX); },
        "seed of the random source");
    cli.add_option_function<std::string>("--data-dir", [&](const std::string& d) { o.data_dir = d; },
                                         "folder of the player's progress");
    cli.add_option_function<std::string>(
        "--fps", [&](const std::string& s) { o.fps = decimal_number("--fps", s, 5.0f, 1000.0f); },
        "frames per second of the headless clock");
    std::string ads = "on";
    cli.add_option("--ads", ads, "on: simulated ads; off: no video is ready, every interstitial fails")
        ->check(CLI::IsMember({"on", "off"}));
    std::string java;
    cli.add_option("--java", java, "jni: the services library in the real Java VM (the default when it starts); "
                                   "simulated: the simulated one")
        ->check(CLI::IsMember({"jni", "simulated"}));
    std::string services = "on";
    cli.add_option("--services", services, "on: the simulated services library answers; silent: it never does")
        ->check(CLI::IsMember({"on", "silent"}));
    cli.add_option_function<std::string>("--screenshot", [&](const std::string& f) { o.screenshot = f; },
                                         "write a PNG of the window at --at seconds of song time");
    cli.add_option_function<std::string>(
        "--at", [&](const std::string& s) { o.screenshot_at = decimal_number("--at", s, 0.0f, 1e6f); },
        "song time of the screenshot, seconds");
    cli.add_option_function<std::string>(
        "--width", [&](const std::string& s) { o.width = decimal_integer("--width", s, 180, 4000); }, "window width");
    cli.add_option_function<std::string>(
        "--height", [&](const std::string& s) { o.height = decimal_integer("--height", s, 320, 4000); },
        "window height");
    cli.add_option_function<std::string>("--summary", [&](const std::string& f) { o.summary_file = f; },
                                         "also write the autoplay summary line to this file");
    cli.add_option_function<std::string>("--import", [&](const std::string& f) { o.import_file = f; },
                                         "import an MP3 into your own songs (prints one JSON line), then quit");
    cli.add_option_function<std::string>("--title", [&](const std::string& t) { o.title = t; },
                                         "with --import: the song's title (default: its tags, then the file name)");
    cli.add_option_function<std::string>("--artist", [&](const std::string& a) { o.artist = a; },
                                         "with --import: the song's artist (default: its tags)");
    std::string vsync = "on";
    cli.add_option("--vsync", vsync, "on: the window presents at the display's rate where it can; off: at the game's target rate")
        ->check(CLI::IsMember({"on", "off"}));
    cli.add_option_function<std::string>(
        "--audio-offset-ms",
        [&](const std::string& s) { o.audio_offset_ms = decimal_number("--audio-offset-ms", s, -1000.0f, 1000.0f); },
        "for this run: how much later than the song clock you hear the music (default: the calibrated offset)");
    cli.add_option_function<std::string>(
        "--visual-offset-ms",
        [&](const std::string& s) { o.visual_offset_ms = decimal_number("--visual-offset-ms", s, -1000.0f, 1000.0f); },
        "for this run: how much later than its presentation you see a frame (default: the calibrated offset)");
    cli.add_option_function<std::string>(
        "--simulate-latency-ms",
        [&](const std::string& s) { o.simulate_latency_ms = decimal_number("--simulate-latency-ms", s, 0.0f, 1000.0f); },
        "headless: the virtual sound card plays this long after the clock, without saying so");
    cli.add_flag("--calibrate", o.calibrate,
                 "with --autoplay: open the sync screen, tap along the clicks and print the audio offset found");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        exit_code = cli.exit(e);
        return std::nullopt;
    }
    o.ads = ads == "on";
    if (java == "jni") o.java = JavaChoice::Jni;
    if (java == "simulated") o.java = JavaChoice::Simulated;
    o.services_answer = services == "on";
    o.vsync = vsync == "on";
    return o;
}

std::string check_against_content(const AppOptions& o) {
    if (o.summary_file) {
        std::string reason;
        if (!can_write(*o.summary_file, reason))
            return fmt::format("--summary: cannot write {} ({})", *o.summary_file, reason);
    }
    if (o.import_file) return {};  // an import plays nothing
    const std::vector<baseSong> songs =
        catalogue::read_songs(catalogue::catalogue_path() + "/" + catalogue::k_songs_file);
    // The player's own songs are numbered from my_songs::k_first_song, listed in the data folder.
    const std::filesystem::path own_folder =
        (o.data_dir ? std::filesystem::path(*o.data_dir) : engine::data_dir()) / my_songs::k_folder;
    std::string file;
    if (o.song >= my_songs::k_first_song) {
        const std::vector<my_songs::Entry> own = my_songs::read_list(own_folder);
        const auto k = static_cast<std::size_t>(o.song - my_songs::k_first_song);
        if (k >= own.size())
            return fmt::format("--song: {} of your own songs are imported ({} to {}); there is no song {}", own.size(),
                               my_songs::k_first_song, my_songs::k_first_song + static_cast<long>(own.size()) - 1,
                               o.song);
        if (!o.miss && !o.screenshot) return {};
        file = (own_folder / (own[k].Nameid + ".txt")).string();
    } else {
        if (o.song < 0 || static_cast<std::size_t>(o.song) >= songs.size())
            return fmt::format("--song: the catalogue has {} songs (0 to {}); there is no song {}", songs.size(),
                               static_cast<long>(songs.size()) - 1, o.song);
        // Only what needs the song's beats reads its map: the game reads it again when it plays.
        if (!o.miss && !o.screenshot) return {};
        const baseSong& song = songs[static_cast<std::size_t>(o.song)];
        if (song.Nameid.empty()) return fmt::format("--song: song {} has no usable file name", o.song);
        file = engine::streaming_assets_path() + "/" + song.Nameid + ".txt";
    }
    std::ifstream in(file, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in && !in.eof()) return fmt::format("--song: cannot read the beat map {}", file);
    const BeatMap map = parse_beat_map(text, std::filesystem::path(file).filename().string());
    if (!map.ok()) return "--song: " + map.error;
    if (o.miss && static_cast<std::size_t>(*o.miss) >= map.times.size())
        return fmt::format("--miss: song {} has {} beats (tiles 0 to {}); there is no tile {}", o.song,
                           map.times.size(), map.times.size() - 1, *o.miss);
    if (o.screenshot && o.screenshot_at > map.times.back())
        return fmt::format("--at: song {} ends at {} s; {} s never comes", o.song, map.times.back(), o.screenshot_at);
    return {};
}

std::optional<AppOptions> parse_options(int argc, char** argv, int& exit_code) {
    auto options = read_command_line(argc, argv, exit_code);
    if (!options) return std::nullopt;
    const std::string problem = check_against_content(*options);
    if (!problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        exit_code = 2;
        return std::nullopt;
    }
    return options;
}
