// The data folder follows the XDG rules unless the app names another.
#include "engine/platform/paths.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <optional>

#include <gtest/gtest.h>

namespace {

// Sets or clears an environment variable for the length of a test.
class EnvOverride {
public:
    // Keeps the pointer to the name, not a copy, so the name must outlive the object; the tests
    // pass literals. A null value clears the variable, while "" sets it to empty, and the cases
    // below need both.
    EnvOverride(const char* name, const char* value) : m_name(name) {
        // Copied before the change, since setenv may invalidate the text getenv returned.
        if (const char* old = std::getenv(name)) m_old = old;
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~EnvOverride() {
        // A variable that was not set before is removed again, not left behind as an empty one.
        if (m_old) ::setenv(m_name, m_old->c_str(), 1);
        else ::unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

// Only an absolute XDG folder counts: unset, empty and relative values all fall through to the
// home folder, and without a home the result is a relative folder.
TEST(Paths, DefaultDataFolderFollowsXdgRules) {
    struct Case {
        const char* name;
        const char* xdg;
        const char* home;
        std::filesystem::path expected;
    };
    const Case cases[] = {
        {"xdg set", "/data/xdg", "/home/pat", "/data/xdg/tumbleroo"},
        {"xdg unset", nullptr, "/home/pat", "/home/pat/.local/share/tumbleroo"},
        {"xdg empty", "", "/home/pat", "/home/pat/.local/share/tumbleroo"},
        {"xdg relative is ignored", "data", "/home/pat", "/home/pat/.local/share/tumbleroo"},
        {"nothing set", nullptr, nullptr, "tumbleroo-data"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both overrides end with each round, so no case sees the values of the one before.
        EnvOverride xdg("XDG_DATA_HOME", c.xdg);
        EnvOverride home("HOME", c.home);
        EXPECT_EQ(engine::default_data_dir(), c.expected);
        // Holds only while no folder has been chosen.
        EXPECT_EQ(engine::data_dir(), c.expected);
    }
}

TEST(Paths, AppChosenDataFolderWins) {
    engine::set_data_dir("/tmp/tumbleroo-chosen");
    EXPECT_EQ(engine::data_dir(), std::filesystem::path("/tmp/tumbleroo-chosen"));
    // An empty path takes the choice back. The choice is shared by the whole process, so leaving
    // it would change what later tests get.
    engine::set_data_dir({});
    EXPECT_EQ(engine::data_dir(), engine::default_data_dir());
}

}  // namespace

namespace {

namespace fs = std::filesystem;

TEST(Paths, AssetsAreFoundBesideTheBinaryOrUnderItsInstallPrefix) {
    // The process id keeps test runs at the same time out of each other's folders.
    const fs::path root = fs::temp_directory_path() / ("tumbleroo-paths-" + std::to_string(::getpid()));
    fs::remove_all(root);
    struct Case {
        const char* name;
        const char* binary_dir;
        const char* assets;  // where the assets folder (with its catalogue) lies; null: nowhere
        const char* found;
    } cases[] = {
        {"copied build: assets beside the binary", "copy", "copy/assets", "copy/assets"},
        {"build tree: assets one folder up", "build/src", "build/assets", "build/assets"},
        {"installed tree", "usr/bin", "usr/share/tumbleroo/assets", "usr/share/tumbleroo/assets"},
        {"nothing there", "bare/bin", nullptr, nullptr},
    };
    // The folders pile up under one root, so each case has a top folder of its own and cannot find
    // another's assets.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::create_directories(root / c.binary_dir);
        if (c.assets) fs::create_directories(root / c.assets / "catalogue");
        const fs::path found = engine::find_assets_dir(root / c.binary_dir);
        // The result must come without ".." parts: from build/src it is build/assets, not
        // build/src/../assets.
        if (c.found) EXPECT_EQ(found, (root / c.found).lexically_normal());
        else EXPECT_TRUE(found.empty()) << found;
    }
    // A folder named assets without a catalogue is somebody else's.
    fs::create_directories(root / "other/bin/assets");
    EXPECT_TRUE(engine::find_assets_dir(root / "other/bin").empty());
    fs::remove_all(root);
}

}  // namespace
