// Device services: forced reachability, recorded and refused addresses, the opener's one-argument rule, quit.
#include "engine/headless/headless_backend.h"
#include "engine/platform/device.h"

#include <gtest/gtest.h>

#include "../io/test_files.h"

namespace {

using test_files::LogCapture;
using test_files::ScratchDir;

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
    engine::set_network_reachability(std::nullopt);
}

TEST(Device, OpenedAddressesAreRecordedExactlyAndUnsafeOnesRefused) {
    LogCapture log;
    auto opened = engine::record_opened_addresses();
    EXPECT_TRUE(engine::open_address("market://details?id=com.example.tumbleroo"));
    EXPECT_TRUE(engine::open_address("https://example.com/privacy policy?a=1&b='2';x"));
    EXPECT_FALSE(engine::open_address(""));
    EXPECT_FALSE(engine::open_address("--help"));
    EXPECT_FALSE(engine::open_address("https://example.com/\nrm -rf"));
    engine::set_address_opener(nullptr);

    EXPECT_EQ(*opened, (std::vector<std::string>{"market://details?id=com.example.tumbleroo",
                                                 "https://example.com/privacy policy?a=1&b='2';x"}));
    EXPECT_EQ(log.errors.size(), 3u);
}

TEST(Device, ProgramGetsEachArgumentWholeWithoutAShell) {
    ScratchDir dir;
    const std::string tricky = (dir / "a b;touch c'd $(e)").string();
    ASSERT_TRUE(engine::run_program("touch", {tricky}, true));
    EXPECT_TRUE(std::filesystem::exists(tricky));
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
    hb.step();
    EXPECT_TRUE(engine::quit_requested());
    engine::clear_quit_request();
    EXPECT_FALSE(hb.world().quit_requested());
    hb.world().app_quits();
    EXPECT_TRUE(engine::quit_requested()) << "app quits sets the same flag";
}

}  // namespace
