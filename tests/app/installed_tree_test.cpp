// `cmake --install` gives a tree that plays from anywhere: the binary finds its assets under its prefix.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;

std::string run(const std::string& command) {
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        std::array<char, 4096> buffer{};
        while (std::fgets(buffer.data(), buffer.size(), pipe)) out += buffer.data();
        ::pclose(pipe);
    }
    return out;
}

TEST(InstalledTree, PlaysASongFromAnotherFolderWithNoSourceTreeInSight) {
    const fs::path root = fs::temp_directory_path() / ("tumbleroo-install-" + std::to_string(::getpid()));
    fs::remove_all(root);
    const std::string install = "cmake --install '" + std::string(TUMBLEROO_BINARY_DIR) + "' --prefix '" +
                                (root / "prefix").string() + "' > /dev/null";
    ASSERT_EQ(std::system(install.c_str()), 0);
    const fs::path binary = root / "prefix" / "bin" / "tumbleroo";
    ASSERT_TRUE(fs::exists(binary));
    ASSERT_TRUE(fs::exists(root / "prefix" / "share" / "tumbleroo" / "assets" / "catalogue"));
    fs::create_directories(root / "elsewhere");

    const std::string play = "cd '" + (root / "elsewhere").string() + "' && '" + binary.string() +
                             "' --headless --autoplay --song 1 --data-dir '" + (root / "data").string() + "' 2>/dev/null";
    const std::string line = run(play);
    ASSERT_FALSE(line.empty());
    auto summary = nlohmann::json::parse(line, nullptr, false);
    ASSERT_FALSE(summary.is_discarded()) << line;
    EXPECT_EQ(summary["result"], "win") << line;
    EXPECT_GT(summary["beats"].get<int>(), 100);

    // It was the installed tree that played, not a folder the build remembers: without its songs nothing plays.
    fs::remove_all(root / "prefix" / "share" / "tumbleroo" / "assets" / "songs");
    auto without = nlohmann::json::parse(run(play), nullptr, false);
    EXPECT_TRUE(without.is_discarded() || without["beats"] == 0) << without.dump();
    fs::remove_all(root);
}

}  // namespace
