// The real game in a window under Xvfb (software OpenGL) with SDL's disk audio driver: the autoplayer plays
// song 0 for a few seconds, a screenshot shows the track and the HUD, and the recorded sound is not silent.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/io/picture.h"
#include "engine/platform/device.h"

namespace {

namespace fs = std::filesystem;

bool on_path(const char* program) {
    const char* path = std::getenv("PATH");
    if (!path) return false;
    std::string p(path);
    std::size_t start = 0;
    while (start <= p.size()) {
        std::size_t end = p.find(':', start);
        std::string dir = p.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!dir.empty() && fs::exists(fs::path(dir) / program)) return true;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return false;
}

std::vector<std::uint8_t> read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(DesktopSmoke, AutoplayedSongShowsTheTrackAndTheHudAndIsHeard) {
    if (!on_path("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed (scripts/setup installs it)";
    const fs::path dir = fs::temp_directory_path() / ("tumbleroo-smoke-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path shot = dir / "shot.png";
    const fs::path sound = dir / "sound.raw";
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", sound.c_str(), 1);

    const std::string game = std::string(TUMBLEROO_BINARY_DIR) + "/src/tumbleroo";
    bool ok = engine::run_program("xvfb-run", {"-a", "-s", "-screen 0 1280x1024x24", game, "--autoplay",
                                              "--screenshot", shot.string(), "--at", "4", "--data-dir",
                                              (dir / "data").string(), "--summary", (dir / "summary.json").string()},
                                  true);
    ::unsetenv("SDL_AUDIODRIVER");
    ::unsetenv("SDL_DISKAUDIOFILE");
    ASSERT_TRUE(ok) << "the game did not exit cleanly";

    // The run stopped at its screenshot, before the results: the summary is written all the same, with the
    // wall time the run took.
    const auto summary_bytes = read_file(dir / "summary.json");
    const auto summary = nlohmann::json::parse(std::string(summary_bytes.begin(), summary_bytes.end()), nullptr, false);
    ASSERT_TRUE(summary.is_object()) << "no summary written";
    EXPECT_GT(summary.value("wall_ms", 0.0), 4000.0) << "four seconds of song at least";
    EXPECT_GT(summary.value("frames", 0), 0);

    auto bytes = read_file(shot);
    engine::Picture picture;
    std::string error;
    ASSERT_TRUE(engine::decode_picture(bytes, picture, &error)) << error;
    ASSERT_EQ(picture.width, 540);
    ASSERT_EQ(picture.height, 960);

    // Several distinct colours: background, tiles, ball, HUD (counted at 4 bits a channel).
    std::set<int> colours;
    int hud_bright = 0;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const std::uint8_t* p = &picture.rgba[(static_cast<std::size_t>(y) * picture.width + x) * 4];
            colours.insert((p[0] >> 4) << 8 | (p[1] >> 4) << 4 | (p[2] >> 4));
            // The top fifth holds the score and the progress bar: bright text on a darker sky.
            if (y < picture.height / 5 && p[0] > 220 && p[1] > 220 && p[2] > 220) ++hud_bright;
        }
    }
    EXPECT_GE(colours.size(), 40u);
    EXPECT_GT(hud_bright, 200);

    // The disk driver writes 32-bit float stereo: the song must be audible.
    auto raw = read_file(sound);
    ASSERT_GT(raw.size(), 44100u * 8u);  // more than a second
    const float* samples = reinterpret_cast<const float*>(raw.data());
    std::size_t count = raw.size() / sizeof(float);
    double sum = 0.0;
    for (std::size_t i = 0; i < count; ++i) sum += static_cast<double>(samples[i]) * samples[i];
    EXPECT_GT(std::sqrt(sum / static_cast<double>(count)), 0.01);
    fs::remove_all(dir);
}

}  // namespace
