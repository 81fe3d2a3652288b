// The command line refuses up front what the game cannot honour, and a failed final save is an exit code.
#include <gtest/gtest.h>

#include <sstream>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "app/app_options.h"
#include "data/catalogue.h"
#include "engine/io/test_files.h"

namespace {

struct Parsed {
    std::optional<AppOptions> options;
    int exit_code = 0;
    std::string stderr_text;
};

Parsed parse(std::vector<std::string> args) {
    args.insert(args.begin(), "tumbleroo");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    Parsed p;
    testing::internal::CaptureStderr();
    p.options = parse_options(static_cast<int>(argv.size()), argv.data(), p.exit_code);
    p.stderr_text = testing::internal::GetCapturedStderr();
    return p;
}

TEST(CommandLine, WhatCannotBeHonouredIsRefusedUpFront) {
    test_files::ScratchDir dir;
    const int songs = static_cast<int>(
        catalogue::read_songs(catalogue::catalogue_path() + "/" + catalogue::k_songs_file).size());
    struct Case {
        std::vector<std::string> args;
        std::string reason;
    };
    const Case cases[] = {
        {{"--fps", "nan"}, "--fps: \"nan\" is not a finite decimal number"},
        {{"--fps", "inf"}, "not a finite decimal number"},
        {{"--fps", "1e2"}, "not a finite decimal number"},
        {{"--fps", "4"}, "--fps: 4 is outside 5 to 1000"},
        {{"--screenshot", "x.png", "--at", "nan"}, "--at: \"nan\" is not a finite decimal number"},
        {{"--screenshot", "x.png", "--at", "-1"}, "--at: -1 is outside"},
        {{"--screenshot", "x.png", "--at", "99999"}, "99999 s never comes"},
        {{"--song", std::to_string(songs)},
         "--song: the catalogue has " + std::to_string(songs) + " songs (0 to " + std::to_string(songs - 1) +
             "); there is no song " + std::to_string(songs)},
        {{"--song", "1000", "--data-dir", dir.path().string()},
         "--song: 0 of your own songs are imported; there is no song 1000"},
        {{"--song", "-1"}, "--song: \"-1\" is not a whole decimal number"},
        {{"--song", "0x2"}, "--song: \"0x2\" is not a whole decimal number"},
        {{"--song", "0b10"}, "not a whole decimal number"},
        {{"--song", "2.0"}, "not a whole decimal number"},
        {{"--song", "99999999999999999999"}, "not a whole decimal number"},
        {{"--miss", "179"}, "--miss: song 0 has 179 beats (tiles 0 to 178); there is no tile 179"},
        {{"--miss", "0o7"}, "not a whole decimal number"},
        {{"--seed", "-1"}, "--seed: \"-1\" is not a whole decimal number"},
        {{"--width", "5e2"}, "not a whole decimal number"},
        {{"--summary", (dir / "no-such-folder" / "s.json").string()}, "--summary: cannot write"},
        {{"--summary", dir.path().string()}, "--summary: cannot write"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        Parsed p = parse(c.args);
        EXPECT_FALSE(p.options);
        EXPECT_NE(p.exit_code, 0);
        EXPECT_NE(p.stderr_text.find(c.reason), std::string::npos) << p.stderr_text;
    }
}

TEST(CommandLine, PlainDecimalsWithinTheContentAreTaken) {
    test_files::ScratchDir dir;
    const std::string summary = (dir / "summary.json").string();
    Parsed p = parse({"--song", "7", "--miss", "123", "--fps", "60.5", "--seed", "4294967295", "--screenshot", "x.png",
                      "--at", "81.4", "--summary", summary, "--width", "0720"});
    ASSERT_TRUE(p.options) << p.stderr_text;
    EXPECT_EQ(p.options->song, 7);
    EXPECT_EQ(p.options->miss, 123);
    EXPECT_EQ(p.options->fps, 60.5f);
    EXPECT_EQ(p.options->seed, 4294967295u);
    EXPECT_EQ(p.options->screenshot_at, 81.4f);
    EXPECT_EQ(p.options->width, 720);
    EXPECT_FALSE(std::filesystem::exists(summary)) << "the check leaves no empty file behind";

    test_files::write_file(summary, "an earlier summary");
    ASSERT_TRUE(parse({"--summary", summary}).options);
    EXPECT_EQ(test_files::read_file(summary), "an earlier summary") << "checked, not cut short";
}

// One parser reading many command lines (as the fuzzer does) gives each the options of its own alone.
TEST(CommandLine, AParserReadingAgainForgetsTheCommandLineBefore) {
    CommandLine parser;
    auto read = [&](std::vector<std::string> args) {
        args.insert(args.begin(), "tumbleroo");
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        int exit_code = 0;
        return parser.read(static_cast<int>(argv.size()), argv.data(), exit_code);
    };
    const auto first = read({"--headless", "--song", "3", "--ads", "off", "--java", "simulated", "--title", "T"});
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->headless);
    EXPECT_EQ(first->song, 3);
    EXPECT_FALSE(first->ads);
    EXPECT_FALSE(read({"--song", "x"}));
    const auto second = read({"--autoplay"});
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->headless);
    EXPECT_TRUE(second->autoplay);
    EXPECT_EQ(second->song, 0);
    EXPECT_TRUE(second->ads);
    EXPECT_EQ(second->java, AppOptions{}.java);
    EXPECT_FALSE(second->title);
}

// The real program: a final save that fails is one error line and a non-zero exit.
TEST(CommandLine, AFailedFinalSaveExitsNonZeroAfterOneErrorLine) {
    test_files::ScratchDir dir;
    std::filesystem::create_directory(dir / "prefs.json.tmp");  // the save's temporary file cannot be made
    const std::string command = std::string(TUMBLEROO_BINARY_DIR) + "/src/tumbleroo --headless --autoplay --data-dir " +
                                dir.path().string() + " 2>" + (dir / "err.txt").string() + " >/dev/null";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const std::string err = test_files::read_file(dir / "err.txt");
    // Besides the line naming the services library that runs, the one error line.
    std::istringstream lines(err);
    int other_lines = 0;
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("Java: ", 0) != 0) ++other_lines;
    EXPECT_EQ(other_lines, 1) << err;
    EXPECT_NE(err.find("prefs: could not save"), std::string::npos) << err;
}

}  // namespace
