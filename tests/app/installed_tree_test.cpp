// `cmake --install` gives a tree that plays from anywhere: the binary finds its assets under its prefix.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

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

// Whether `cmake --install` of this build into `prefix` succeeded.
bool install_into(const fs::path& prefix) {
    const std::string install =
        "cmake --install '" + std::string(TUMBLEROO_BINARY_DIR) + "' --prefix '" + prefix.string() + "' > /dev/null";
    return std::system(install.c_str()) == 0;
}

TEST(InstalledTree, PlaysASongFromAnotherFolderWithNoSourceTreeInSight) {
    const fs::path root = fs::temp_directory_path() / ("tumbleroo-install-" + std::to_string(::getpid()));
    fs::remove_all(root);
    ASSERT_TRUE(install_into(root / "prefix"));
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

std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

#if TUMBLEROO_HAS_JNI
// The installed tree has the VM's class-data archive of its own jar, and the VM starts on it; once the jar is
// not the one it was made for, the game says so in one line and plays on the VM's default sharing.
TEST(InstalledTree, StartsTheJavaVmOnItsOwnClassDataArchiveAndPlaysOnWhenItIsStale) {
    const fs::path root = fs::temp_directory_path() / ("tumbleroo-install-archive-" + std::to_string(::getpid()));
    fs::remove_all(root);
    ASSERT_TRUE(install_into(root / "prefix"));
    const fs::path share = root / "prefix" / "share" / "tumbleroo";
    ASSERT_TRUE(fs::exists(share / "tumbleroo-java.jsa"));
    const fs::path vm_log = root / "cds.log";
    const fs::path errors = root / "errors.txt";
    const std::string play = "TUMBLEROO_JAVA_OPTIONS='-Xlog:cds=info:file=" + vm_log.string() + "' '" +
                             (root / "prefix" / "bin" / "tumbleroo").string() +
                             "' --headless --autoplay --java jni --data-dir '" + (root / "data").string() + "' 2>'" +
                             errors.string() + "'";

    auto fresh = nlohmann::json::parse(run(play), nullptr, false);
    ASSERT_FALSE(fresh.is_discarded());
    EXPECT_EQ(fresh["result"], "win");
    EXPECT_NE(read(vm_log).find("Opened archive " + (share / "tumbleroo-java.jsa").string()), std::string::npos)
        << read(vm_log);
    EXPECT_EQ(read(errors).find("class sharing"), std::string::npos) << read(errors);

    // Rebuilt (here: a newer time): the archive no longer fits it.
    fs::last_write_time(share / "tumbleroo-java.jar", fs::file_time_type::clock::now() + std::chrono::hours(1));
    fs::remove_all(root / "data");
    auto stale = nlohmann::json::parse(run(play), nullptr, false);
    ASSERT_FALSE(stale.is_discarded());
    EXPECT_EQ(stale["result"], "win");
    const std::string said = read(errors);
    EXPECT_NE(said.find("Java: the class-data archive " + (share / "tumbleroo-java.jsa").string() +
                        " was made for another build of"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("the VM started on its default class sharing"), std::string::npos) << said;
    EXPECT_EQ(read(vm_log).find("tumbleroo-java.jsa"), std::string::npos) << read(vm_log);
    fs::remove_all(root);
}
#endif

// Width and height from a PNG's header chunk; 0 x 0 when the file is not a PNG.
std::pair<int, int> png_size(const fs::path& file) {
    const std::string bytes = read(file);
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return {0, 0};
    auto be32 = [&](std::size_t at) {
        int v = 0;
        for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
        return v;
    };
    return {be32(16), be32(20)};
}

// What a Linux desktop looks for under the prefix: the menu entry, its icon in every size, the store listing
// and the man page, each naming the others as they are installed.
TEST(InstalledTree, HasItsDesktopEntryIconsMetainfoAndManPage) {
    const fs::path root = fs::temp_directory_path() / ("tumbleroo-desktop-files-" + std::to_string(::getpid()));
    fs::remove_all(root);
    ASSERT_TRUE(install_into(root));
    const fs::path share = root / "share";

    const std::string entry = read(share / "applications" / "tumbleroo.desktop");
    for (const char* line : {"[Desktop Entry]", "\nType=Application\n", "\nName=Tumbleroo\n", "\nExec=tumbleroo\n",
                             "\nIcon=tumbleroo\n", "\nCategories=Game;"})
        EXPECT_NE(entry.find(line), std::string::npos) << line << "\n" << entry;

    for (int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
        SCOPED_TRACE(size);
        const fs::path icon = share / "icons" / "hicolor" / (std::to_string(size) + "x" + std::to_string(size)) /
                              "apps" / "tumbleroo.png";
        EXPECT_EQ(png_size(icon), std::make_pair(size, size)) << icon;
    }

    const std::string metainfo = read(share / "metainfo" / "com.tumbleroo.Tumbleroo.metainfo.xml");
    for (const char* part : {"<id>com.tumbleroo.Tumbleroo</id>", "<launchable type=\"desktop-id\">tumbleroo.desktop",
                             "<release version=\"" TUMBLEROO_VERSION_TEXT "\""})
        EXPECT_NE(metainfo.find(part), std::string::npos) << part << "\n" << metainfo;
    if (std::system("command -v appstreamcli > /dev/null") == 0) {
        const std::string validate = "appstreamcli validate --no-net '" +
                                     (share / "metainfo" / "com.tumbleroo.Tumbleroo.metainfo.xml").string() +
                                     "' > /dev/null 2>&1";
        EXPECT_EQ(std::system(validate.c_str()), 0) << "appstreamcli validate turns it down";
    }

    const std::string man = read(share / "man" / "man6" / "tumbleroo.6");
    EXPECT_EQ(man.rfind(".TH TUMBLEROO 6 ", 0), 0u) << man.substr(0, 80);
    EXPECT_NE(man.find("Tumbleroo " TUMBLEROO_VERSION_TEXT), std::string::npos);
    EXPECT_NE(man.find(".SH EXIT STATUS"), std::string::npos);
    fs::remove_all(root);
}

}  // namespace
