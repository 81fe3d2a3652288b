// The command line refuses up front what the game cannot honour, and a failed final save is an exit code.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include <cstdio>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include "app/app_options.h"
#include "data/catalogue.h"
#include "engine/io/test_files.h"

namespace {

struct Parsed {
    std::optional<AppOptions> options;
    int exit_code = 0;
    std::string stderr_text;
};

// The real program, run through the shell with `environment` (env's own arguments) in front of it.
struct Ran {
    int exit_code = -1;
    std::string out;
    std::vector<std::string> err_lines;
};

Ran run_game(const std::vector<std::string>& args, const std::filesystem::path& scratch,
             const std::string& environment = "") {
    std::string command = "env " + environment + " timeout 120 " + std::string(TUMBLEROO_BINARY_DIR) + "/src/tumbleroo";
    for (const std::string& a : args) command += " '" + a + "'";
    command += " </dev/null >" + (scratch / "out.txt").string() + " 2>" + (scratch / "err.txt").string();
    const int status = std::system(command.c_str());
    Ran r;
    if (WIFEXITED(status)) r.exit_code = WEXITSTATUS(status);
    r.out = test_files::read_file(scratch / "out.txt");
    std::istringstream lines(test_files::read_file(scratch / "err.txt"));
    for (std::string line; std::getline(lines, line);) r.err_lines.push_back(line);
    return r;
}

// No display server: what a machine without X or Wayland (a server, a container, an ssh session) sees.
constexpr const char* k_no_display = "-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER";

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
        {{"--autoplay", "--screenshot", "x.png", "--at", "99999"}, "99999 s never comes"},
        {{"--song", std::to_string(songs)},
         "--song: the catalogue has " + std::to_string(songs) + " songs (0 to " + std::to_string(songs - 1) +
             "); there is no song " + std::to_string(songs)},
        {{"--song", "1000", "--data-dir", dir.path().string()},
         "--song: there is no song 1000: no songs of your own are imported yet"},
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
        EXPECT_EQ(p.exit_code, k_exit_refused);
        EXPECT_NE(p.stderr_text.find(c.reason), std::string::npos) << p.stderr_text;
    }
}

TEST(CommandLine, PlainDecimalsWithinTheContentAreTaken) {
    test_files::ScratchDir dir;
    const std::string summary = (dir / "summary.json").string();
    Parsed p = parse({"--autoplay", "--song", "7", "--miss", "123", "--fps", "60.5", "--seed", "4294967295",
                      "--screenshot", "x.png", "--at", "81.4", "--summary", summary, "--width", "0720"});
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
    const auto first = read({"--import", "a.mp3", "--song", "3", "--ads", "off", "--java", "simulated", "--title", "T"});
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->import_file);
    EXPECT_EQ(first->title, "T");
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
    EXPECT_FALSE(second->import_file);
}

// The real program turns down what it cannot honour before anything starts: one line on stderr, nothing on
// stdout, and the exit code of the table in --help.
TEST(CommandLine, TheProgramRefusesWithOneLineAndTheTablesExitCode) {
    test_files::ScratchDir dir;
    const std::string data = (dir / "data").string();
    struct Case {
        std::vector<std::string> args;
        int exit_code;
        std::string reason;
    };
    const Case cases[] = {
        {{"--autoplay", "--ball", "99", "--data-dir", data}, k_exit_refused,
         "--ball: the shop has 8 balls (0 to 7); there is no ball 99"},
        {{"--autoplay", "--ball", "7", "--data-dir", data}, k_exit_refused,
         "--ball: ball 7 costs 120 diamonds and the player has 10"},
        {{"--autoplay", "--ball", "1", "--ads", "off", "--data-dir", data}, k_exit_refused,
         "--ball: ball 1 unlocks by a video, and --ads off shows none"},
        {{"--headless", "--autoplay", "--screenshot", "x.png"}, k_exit_refused, "a headless run has no window"},
        {{"--screenshot", "x.png", "--at", "3"}, k_exit_refused, "--screenshot: needs --autoplay"},
        {{"--autoplay", "--decline"}, k_exit_refused, "--decline: needs --miss K"},
        {{"--title", "T"}, k_exit_refused, "--title: only names a song imported with --import"},
        {{"--artist", "A"}, k_exit_refused, "--artist: only names a song imported with --import"},
        {{"--summary", "/proc/version"}, k_exit_refused, "--summary: cannot write /proc/version"},
        {{"--summary", "/dev/null"}, k_exit_refused, "it is not a regular file"},
        {{"--song", "1000", "--data-dir", data}, k_exit_refused, "no songs of your own are imported yet"},
        {{"--autoplay", "--song", "1000"}, k_exit_refused, "give --data-dir with it"},
        {{"--headless"}, k_exit_refused, "--headless: needs --autoplay"},
        // CLI11's own refusals share the code.
        {{"--ads", "maybe"}, k_exit_refused, "--ads: \"maybe\" is not one of on|off"},
        {{"--no-such-option"}, k_exit_refused, "--no-such-option"},
        {{"--fps"}, k_exit_refused, "--fps"},
        // Without a display nothing but the autoplayer can play.
        {{}, k_exit_missing, "there is no window to play in (--autoplay plays without one)"},
        {{"--autoplay", "--screenshot", "x.png", "--data-dir", data}, k_exit_missing,
         "--screenshot needs a window"},
    };
    for (const auto& c : cases) {
        std::string name;
        for (const auto& a : c.args) name += a + " ";
        SCOPED_TRACE(name);
        const Ran r = run_game(c.args, dir.path(), k_no_display);
        EXPECT_EQ(r.exit_code, c.exit_code);
        EXPECT_EQ(r.out, "");
        ASSERT_EQ(r.err_lines.size(), 1u) << test_files::read_file(dir / "err.txt");
        EXPECT_NE(r.err_lines[0].find(c.reason), std::string::npos) << r.err_lines[0];
    }
    EXPECT_FALSE(std::filesystem::exists(data)) << "a refused run makes no data folder";
}

// With no display server the program neither hangs nor opens SDL's invisible window: the autoplayer plays
// headless and says so, in a fresh folder of its own when it is given none.
TEST(CommandLine, WithoutADisplayTheAutoplayerPlaysHeadlessInAFreshFolder) {
    test_files::ScratchDir dir;
    const Ran r = run_game({"--autoplay", "--java", "simulated"}, dir.path(), std::string(k_no_display) +
                           " TMPDIR=" + dir.path().string() + " HOME=" + (dir / "home").string());
    EXPECT_EQ(r.exit_code, k_exit_ok);
    auto summary = nlohmann::json::parse(r.out, nullptr, false);
    ASSERT_FALSE(summary.is_discarded()) << r.out;
    EXPECT_EQ(summary["result"], "win");
    EXPECT_EQ(summary["ball"], 0);
    const std::string err = test_files::read_file(dir / "err.txt");
    EXPECT_NE(err.find("the autoplayer plays headless"), std::string::npos) << err;
    EXPECT_EQ(err.find("offscreen"), std::string::npos) << err;
    // The progress went to the folder it named, not to the player's own.
    std::string fresh;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        if (entry.path().filename().string().starts_with("tumbleroo-autoplay-")) fresh = entry.path().string();
    ASSERT_FALSE(fresh.empty()) << err;
    EXPECT_NE(err.find("playing in the fresh data folder " + fresh), std::string::npos) << err;
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(fresh) / "prefs.json"));
    EXPECT_FALSE(std::filesystem::exists(dir / "home" / ".local" / "share" / "tumbleroo"));
}

// What the dynamic loader maps when a program starts (its whole list, one library per line).
std::string loaded_at_start(const std::string& program) {
    std::string loaded;
    if (FILE* pipe = ::popen(("LD_TRACE_LOADED_OBJECTS=1 " + program).c_str(), "r")) {
        for (char line[512]; std::fgets(line, sizeof line, pipe);) loaded += line;
        ::pclose(pipe);
    }
    return loaded;
}

// A headless run, an import or a removal loads none of the window's libraries: they are the window binary's,
// which `tumbleroo` hands its process to when asked for a window (the window's own tests start it that way).
TEST(CommandLine, TheGameMapsNoneOfTheWindowsLibrariesAndTheWindowsBinaryHasThem) {
    const std::string game = std::string(TUMBLEROO_BINARY_DIR) + "/src/tumbleroo";
    const std::string window = std::string(TUMBLEROO_BINARY_DIR) + "/src/tumbleroo-window";
    const std::string at_start = loaded_at_start(game);
    ASSERT_NE(at_start.find("libmpg123"), std::string::npos) << at_start;
    if (!std::filesystem::exists(window)) GTEST_SKIP() << "built without the window";
    const std::string window_at_start = loaded_at_start(window);
    for (const char* library : {"libSDL2", "libGL", "libX11", "libasound", "libfreetype"}) {
        SCOPED_TRACE(library);
        EXPECT_EQ(at_start.find(library), std::string::npos) << at_start;
        EXPECT_NE(window_at_start.find(library), std::string::npos) << window_at_start;
    }
}

TEST(CommandLine, VersionAndHelpSayWhatTheProgramTakesAndHowItEnds) {
    test_files::ScratchDir dir;
    const Ran version = run_game({"--version"}, dir.path());
    EXPECT_EQ(version.exit_code, k_exit_ok);
    EXPECT_EQ(version.out.rfind("tumbleroo ", 0), 0u) << version.out;

    const Ran help = run_game({"--help"}, dir.path());
    EXPECT_EQ(help.exit_code, k_exit_ok);
    EXPECT_EQ(help.out.find("TEXT"), std::string::npos) << "every option names its values";
    for (const char* shown : {"--ads on|off=on", "--java jni|simulated", "--vsync on|off=on", "--song N=0",
                              "--fps F=50", "--at S=8", "--width W=540", "--data-dir DIR=", "--screenshot FILE",
                              "with --autoplay", "Exit codes:", "  2  the command line was refused",
                              "  3  the machine lacks what the run needs"})
        EXPECT_NE(help.out.find(shown), std::string::npos) << shown << "\n" << help.out;
}

// The real program: a final save that fails is one error line and a non-zero exit.
#if TUMBLEROO_HAS_JNI
// The first frames do not wait for the Java VM: the splash shows while it starts and hands its start of the
// services over. Headless the library is joined at the second frame, so the run is the simulated library's
// run with the way past the splash one frame longer, on any machine.
TEST(CommandLine, TheDefaultRunJoinsTheJavaVmAtItsSecondFrameAndPlaysTheSimulatedLibrarysRun) {
    auto play = [](const std::string& java) {
        test_files::ScratchDir dir;
        std::vector<std::string> args = {"--headless", "--autoplay", "--data-dir", dir.path().string()};
        if (!java.empty()) args.insert(args.end(), {"--java", java});
        Ran r = run_game(args, dir.path());
        EXPECT_EQ(r.exit_code, 0) << r.out;
        nlohmann::json summary = nlohmann::json::parse(r.out, nullptr, false);
        if (summary.is_discarded()) return std::pair{summary, r.err_lines};
        for (const char* machine : {"wall_ms", "first_frame_ms", "peak_rss_mb"}) summary.erase(machine);
        return std::pair{summary, r.err_lines};
    };
    auto [on_java, java_lines] = play("");
    auto [simulated, simulated_lines] = play("simulated");
    ASSERT_TRUE(on_java.is_object()) << "no summary line";
    ASSERT_TRUE(simulated.is_object()) << "no summary line";
    ASSERT_FALSE(java_lines.empty());
    EXPECT_EQ(java_lines[0].rfind("Java: the services run in the Java VM", 0), 0u) << java_lines[0];
    EXPECT_EQ(on_java["frames"].get<int>(), simulated["frames"].get<int>() + 1);
    for (auto* summary : {&on_java, &simulated}) summary->erase("frames"), summary->erase("sim_seconds");
    EXPECT_EQ(on_java, simulated);
}

// A VM that is there but does not start (here: it turns an option down) leaves the default run on the simulated
// library, which then answers all of it: its notifications, its ads, its record.
TEST(CommandLine, ADefaultRunWhoseVmDoesNotStartPlaysOnTheSimulatedLibrary) {
    auto play = [](const std::string& environment, const std::vector<std::string>& more) {
        test_files::ScratchDir dir;
        std::vector<std::string> args = {"--headless", "--autoplay", "--data-dir", dir.path().string()};
        args.insert(args.end(), more.begin(), more.end());
        Ran r = run_game(args, dir.path(), environment);
        EXPECT_EQ(r.exit_code, 0) << r.out;
        nlohmann::json summary = nlohmann::json::parse(r.out, nullptr, false);
        nlohmann::json schedule = nlohmann::json::parse(test_files::read_file(dir.path() / "notifications.json"), nullptr, false);
        for (const char* machine : {"wall_ms", "first_frame_ms", "peak_rss_mb", "frames", "sim_seconds"}) summary.erase(machine);
        for (auto& entry : schedule) entry.erase("due"), entry.erase("delay_seconds");
        return std::tuple{summary, schedule, r.err_lines};
    };
    auto [failed, failed_schedule, lines] = play("TUMBLEROO_JAVA_OPTIONS=-XX:+NoSuchOption", {});
    auto [simulated, simulated_schedule, simulated_lines] = play("", {"--java", "simulated"});
    ASSERT_TRUE(failed.is_object()) << "no summary line";
    bool said = false;
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find("[error]"), std::string::npos) << line;
        said = said || line.find("the services run on the simulated library instead") != std::string::npos;
    }
    EXPECT_TRUE(said);
    EXPECT_EQ(failed, simulated);
    EXPECT_GE(failed_schedule.size(), 7u);
    EXPECT_EQ(failed_schedule, simulated_schedule);
}

// The process ends without tearing the Java VM down (the kernel frees it): what the run wrote on the Java side
// and in the game is all there when it has ended, as with the simulated library.
TEST(CommandLine, ARunOnTheJavaVmEndsWithItsRecordAndItsWholeNotificationScheduleWritten) {
    auto play = [](const std::string& java) {
        test_files::ScratchDir dir;
        Ran r = run_game({"--headless", "--autoplay", "--java", java, "--data-dir", dir.path().string()}, dir.path());
        EXPECT_EQ(r.exit_code, 0) << r.out;
        const nlohmann::json record = nlohmann::json::parse(test_files::read_file(dir.path() / "prefs.json"), nullptr, false);
        nlohmann::json schedule = nlohmann::json::parse(test_files::read_file(dir.path() / "notifications.json"), nullptr, false);
        EXPECT_TRUE(record.is_object()) << java;
        EXPECT_TRUE(schedule.is_array()) << java;
        for (auto& entry : schedule) entry.erase("due"), entry.erase("delay_seconds");
        return std::pair{record, schedule};
    };
    auto [java_record, java_schedule] = play("jni");
    auto [simulated_record, simulated_schedule] = play("simulated");
    EXPECT_GE(java_schedule.size(), 7u);
    EXPECT_EQ(java_schedule, simulated_schedule);
    EXPECT_EQ(java_record.size(), simulated_record.size());
}
#endif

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

namespace {

// A data folder that cannot even be made: the record and the week of notifications both fail, each said once
// (the schedule changes many times a run), and the run exits with the code of a failed run.
TEST(CommandLine, AFolderThatCannotBeMadeIsOneLinePerFault) {
    test_files::ScratchDir dir;
    test_files::write_file(dir / "a-file", "not a folder");
    const Ran r = run_game({"--headless", "--autoplay", "--data-dir", (dir / "a-file" / "data").string()}, dir.path());
    EXPECT_EQ(r.exit_code, k_exit_failed);
    std::vector<std::string> faults;
    for (const std::string& line : r.err_lines)
        if (!line.starts_with("Java: the services run")) faults.push_back(line);
    ASSERT_FALSE(faults.empty());
    EXPECT_NE(faults.back().find("prefs: could not save"), std::string::npos) << faults.back();
    std::vector<std::string> distinct = faults;
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    EXPECT_EQ(distinct.size(), faults.size()) << "a fault said again: " << test_files::read_file(dir / "err.txt");
    EXPECT_LE(faults.size(), 2u) << test_files::read_file(dir / "err.txt");
}

}  // namespace

namespace {

// --java jni is a promise: without the Java side the run ends at once with its one line, instead of playing
// on the simulated library. (A build without a JDK has no Java side; the sanitizer builds are such builds.)
TEST(CommandLine, JavaJniWithoutTheJavaSideEndsWithTheMissingCode) {
#if TUMBLEROO_HAS_JNI
    GTEST_SKIP() << "this build has the Java side";
#else
    test_files::ScratchDir dir;
    const Ran r = run_game({"--headless", "--autoplay", "--java", "jni", "--data-dir", (dir / "data").string()},
                           dir.path());
    EXPECT_EQ(r.exit_code, k_exit_missing);
    EXPECT_EQ(r.out, "");
    ASSERT_EQ(r.err_lines.size(), 1u) << test_files::read_file(dir / "err.txt");
    EXPECT_NE(r.err_lines[0].find("Java: --java jni cannot run: this build has no JNI bridge"), std::string::npos)
        << r.err_lines[0];
#endif
}

}  // namespace
