// The game's own window run from a terminal: the terminal hears what a player needs (the video driver, the
// audio device, the services library), the game's debug texts go to the log file, the window has its icon.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(WindowTerminal, TheStartIsShownTheDebugTextsAreLoggedAndTheWindowHasItsIcon) {
    if (std::system("command -v xvfb-run > /dev/null && command -v xprop > /dev/null") != 0)
        GTEST_SKIP() << "xvfb-run or xprop is missing (scripts/setup installs them)";
    const fs::path dir = fs::temp_directory_path() / ("tumbleroo-terminal-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string game = std::string(TUMBLEROO_BINARY_DIR) + "/src/tumbleroo";
    // The window manager's icon property is read while the game plays (the window shows a moment before its
    // icon is set); the game then ends at its screenshot.
    const std::string script =
        "'" + game + "' --autoplay --java simulated --screenshot '" + (dir / "shot.png").string() +
        "' --at 1 --data-dir '" + (dir / "data").string() + "' > '" + (dir / "out.txt").string() + "' 2> '" +
        (dir / "err.txt").string() + "' & game=$!; " +
        "for i in $(seq 200); do xprop -notype -name Tumbleroo 32c _NET_WM_ICON > '" + (dir / "icon.txt").string() +
        "' 2>/dev/null && grep -q '= 512, 512, ' '" + (dir / "icon.txt").string() +
        "' && break; sleep 0.05; done; wait $game";
    std::ofstream(dir / "run.sh") << script << "\n";
    // Neither driver forced (other tests of this program force them for themselves).
    const std::string command = "env -u SDL_AUDIODRIVER -u SDL_VIDEODRIVER timeout 120 xvfb-run -a -s '-screen 0 "
                                "1280x1024x24' sh '" + (dir / "run.sh").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << read(dir / "err.txt");

    const std::string err = read(dir / "err.txt");
    // Whichever audio driver answers, trying the others (ALSA's probing of absent cards) is silent.
    for (const char* start : {"Desktop: x11, ", "\naudio: ", "Java: the services run on the simulated library",
                              "Log: " })
        EXPECT_NE(err.find(start), std::string::npos) << start << "\n" << err;
    const std::string log = read(dir / "data" / "tumbleroo.log");
    // The services library's own debug text, as the shipped library prints it.
    const char* debug_text = "Finish init sdk";
    EXPECT_NE(log.find(debug_text), std::string::npos) << log;
    EXPECT_EQ(err.find(debug_text), std::string::npos) << err;
    EXPECT_EQ(err.find("ALSA lib"), std::string::npos) << err;

    EXPECT_EQ(read(dir / "icon.txt").rfind("_NET_WM_ICON = 512, 512, ", 0), 0u) << read(dir / "icon.txt");
    fs::remove_all(dir);
}

}  // namespace
