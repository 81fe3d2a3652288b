// The settings file of the sync offsets: kept across runs, written whole, and a broken one costs one log line
// and gives the defaults.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>
#include <fstream>
#include <string>
#include <vector>

#include "engine/io/log.h"
#include "menu/sync_settings.h"

namespace {

struct SyncSettingsTest : ::testing::Test {
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("tumbleroo-sync-settings-" + std::to_string(::getpid()));
    std::vector<std::string> errors;
    int log_id = 0;
    void SetUp() override {
        std::filesystem::remove_all(dir);
        engine::log::set_echo(false);
        log_id = engine::log::subscribe([this](engine::LogLevel level, const std::string& line) {
            if (level == engine::LogLevel::Error) errors.push_back(line);
        });
    }
    void TearDown() override {
        engine::log::unsubscribe(log_id);
        engine::log::set_echo(true);
        std::filesystem::remove_all(dir);
    }
    void write(const std::string& text) {
        std::filesystem::create_directories(dir);
        std::ofstream(dir / sync_settings::k_file) << text;
    }
};

TEST_F(SyncSettingsTest, SavedOffsetsComeBackAndAMissingFileIsQuietlyTheDefaults) {
    EXPECT_EQ(sync_settings::load(dir).audio_offset_ms, 0.0);
    EXPECT_TRUE(errors.empty());
    ASSERT_TRUE(sync_settings::save(dir, {42.5, -12.0}));
    const SyncOffsets back = sync_settings::load(dir);
    EXPECT_EQ(back.audio_offset_ms, 42.5);
    EXPECT_EQ(back.visual_offset_ms, -12.0);
    // Written through a temporary file that is renamed over the old one: nothing of it is left behind.
    EXPECT_FALSE(std::filesystem::exists(dir / (std::string(sync_settings::k_file) + ".tmp")));
    EXPECT_TRUE(errors.empty());
}

TEST_F(SyncSettingsTest, ABrokenFileIsOneLogLineAndTheDefaults) {
    const struct {
        const char* name;
        const char* text;
    } cases[] = {
        {"not JSON", "{\"audio_offset_ms\": 4"},
        {"not an object", "[1, 2]"},
        {"a string for a number", "{\"audio_offset_ms\": \"forty\"}"},
        {"an offset no machine has", "{\"audio_offset_ms\": 1e9}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        errors.clear();
        write(c.text);
        const SyncOffsets read = sync_settings::load(dir);
        EXPECT_EQ(read.audio_offset_ms, 0.0);
        EXPECT_EQ(read.visual_offset_ms, 0.0);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(sync_settings::k_file), std::string::npos);
    }
    // A file with one key keeps the other's default, without a complaint.
    errors.clear();
    write("{\"visual_offset_ms\": 8}");
    EXPECT_EQ(sync_settings::load(dir).visual_offset_ms, 8.0);
    EXPECT_TRUE(errors.empty());
}

}  // namespace
