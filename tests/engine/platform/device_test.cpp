// Device services: forced reachability, recorded and refused addresses, the opener's one-argument rule, quit.
#include "engine/headless/headless_backend.h"
#include "engine/platform/device.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

#include <gtest/gtest.h>

#include "../io/test_files.h"

namespace {

using test_files::LogCapture;
using test_files::ScratchDir;

// Checks the services that reach outside the game: network state, opening addresses, starting
// programs and quitting. Much of this is process-wide state, so the tests that force the
// reachability, install the address recorder or change PATH undo it before they end. Addresses are
// first tested against the recorder, which starts nothing; later tests launch real programs and
// judge them by the files they leave behind.
TEST(Device, ForcedReachabilityIsWhatTheGameSees) {
    struct Case {
        const char* name;
        engine::NetworkReachability forced;
        bool reachable;
    };
    const Case cases[] = {
        {"offline", engine::NetworkReachability::NotReachable, false},
        {"mobile data", engine::NetworkReachability::ViaCarrierData, true},
        {"wifi", engine::NetworkReachability::ViaLocalArea, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::set_network_reachability(c.forced);
        EXPECT_EQ(engine::network_reachability(), c.forced);
        EXPECT_EQ(engine::is_network_reachable(), c.reachable);
    }
    // An empty optional lifts the forced value, which would otherwise carry over into later tests.
    engine::set_network_reachability(std::nullopt);
}

TEST(Device, OpenedAddressesAreRecordedExactlyAndUnsafeOnesRefused) {
    LogCapture log;
    auto opened = engine::record_opened_addresses();
    EXPECT_TRUE(engine::open_address("market://details?id=com.example.tumbleroo"));
    // Spaces, quotes and a semicolon are accepted here and must be recorded unaltered, neither
    // escaped nor cut.
    EXPECT_TRUE(engine::open_address("https://example.com/privacy policy?a=1&b='2';x"));
    EXPECT_FALSE(engine::open_address(""));
    // A leading dash could be read as an option by the program that receives the address.
    EXPECT_FALSE(engine::open_address("--help"));
    EXPECT_FALSE(engine::open_address("https://example.com/\nrm -rf"));
    // Only the schemes the game uses: web pages and the store page of a well-formed package name.
    for (const char* refused : {"file:///etc/passwd", "javascript:alert(1)", "ftp://example.com", "market://search?q=x",
                                "market://details?id=", "market://details?id=com.example;rm -rf ~",
                                "market://details?id=com..x", "market://details?id=1com.x", "/usr/bin/xterm"}) {
        SCOPED_TRACE(refused);
        EXPECT_FALSE(engine::open_address(refused));
    }
    engine::set_address_opener(nullptr);

    EXPECT_EQ(*opened, (std::vector<std::string>{"market://details?id=com.example.tumbleroo",
                                                 "https://example.com/privacy policy?a=1&b='2';x"}));
    // Each refusal logs one error: three single calls above plus nine in the loop; the two
    // accepted addresses log none.
    EXPECT_EQ(log.errors.size(), 12u);
}

TEST(Device, TheDesktopOpensTheStoresWebPageForAStoreAddress) {
    EXPECT_EQ(engine::system_address("market://details?id=com.tumbleroo.game"),
              "https://play.google.com/store/apps/details?id=com.tumbleroo.game");
    // Just store addresses are translated; a web address passes through unchanged.
    EXPECT_EQ(engine::system_address("https://tumbleroo.invalid/privacy"), "https://tumbleroo.invalid/privacy");
}

TEST(Device, TheSystemOpenerGetsTheStoresWebPageAsItsOneArgument) {
    ScratchDir dir;
    const auto seen = dir / "seen.txt";
    {
        std::ofstream script(dir / "xdg-open");
        script << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" << seen.string() << ".tmp' && mv '" << seen.string()
               << ".tmp' '" << seen.string() << "'\n";
    }
    std::filesystem::permissions(dir / "xdg-open", std::filesystem::perms::owner_all);
    const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    // Our folder goes in front so that this xdg-open is found first; the old entries stay because
    // the script itself needs mv.
    setenv("PATH", (dir.path().string() + ":" + old_path).c_str(), 1);
    const bool started = engine::open_with_system("market://details?id=com.tumbleroo.game");
    // Restored before the ASSERT, which returns from the test on failure and would leave PATH
    // changed.
    setenv("PATH", old_path.c_str(), 1);
    ASSERT_TRUE(started);
    // The script may still be running when the call returns, so wait up to 200 * 10 ms = 2 s for
    // its file.
    for (int i = 0; i < 200 && !std::filesystem::exists(seen); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(seen);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "1|https://play.google.com/store/apps/details?id=com.tumbleroo.game");
}

TEST(Device, ProgramGetsEachArgumentWholeWithoutAShell) {
    ScratchDir dir;
    // A shell would split this name at the space and semicolon and try to run $(e); passed whole,
    // it is one odd file name.
    const std::string tricky = (dir / "a b;touch c'd $(e)").string();
    ASSERT_TRUE(engine::run_program("touch", {tricky}, true));
    EXPECT_TRUE(std::filesystem::exists(tricky));
    // Exactly one entry: the name became a single file and nothing else was created beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator{}), 1);
}

TEST(Device, MissingProgramIsAnErrorNotACrash) {
    LogCapture log;
    EXPECT_FALSE(engine::run_program("tumbleroo-no-such-opener", {"https://example.com"}, false));
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_NE(log.errors[0].find("tumbleroo-no-such-opener"), std::string::npos);
}

TEST(Device, QuitRequestIsTheWorldsOneFlagAndStaysUntilCleared) {
    engine::HeadlessBackend hb;
    EXPECT_FALSE(engine::quit_requested());
    engine::request_quit();
    EXPECT_TRUE(hb.world().quit_requested()) << "the frame loop reads the world's flag";
    // A step must not consume the request.
    hb.step();
    EXPECT_TRUE(engine::quit_requested());
    engine::clear_quit_request();
    EXPECT_FALSE(hb.world().quit_requested());
    // The flag was just cleared, so finding it set afterwards can be due to app_quits() alone.
    hb.world().app_quits();
    EXPECT_TRUE(engine::quit_requested()) << "app quits sets the same flag";
}

}  // namespace
