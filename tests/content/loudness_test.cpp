// The loudness tool: its measure against the EBU reference, the mastering step (on target, under the ceiling, no
// note moved), and every shipped song measured as the game decodes it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "loudness.h"

namespace {

namespace fs = std::filesystem;

const fs::path k_assets{TUMBLEROO_ASSETS_DIR};
constexpr double k_target_lufs = -14.0;
constexpr double k_tolerance_lu = 1.0;
constexpr double k_peak_limit_dbtp = -1.0;

loudness::Pcm stereo(double seconds, int rate = 44100) {
    loudness::Pcm pcm;
    pcm.sample_rate = rate;
    pcm.channels = 2;
    pcm.samples.assign(static_cast<std::size_t>(seconds * rate) * 2, 0.0f);
    return pcm;
}

TEST(Loudness, AOneKilohertzToneReadsAsItsLevelInBothLoudnessAndPeak) {
    // EBU R 128 reference: a 1 kHz sine in both channels at -23 dBFS measures -23 LUFS.
    loudness::Pcm pcm = stereo(10.0, 48000);
    const double amplitude = std::pow(10.0, -23.0 / 20.0);
    for (std::size_t i = 0; i < pcm.frames(); ++i) {
        const auto v = static_cast<float>(amplitude * std::sin(2 * M_PI * 1000.0 * static_cast<double>(i) / 48000.0));
        pcm.samples[2 * i] = pcm.samples[2 * i + 1] = v;
    }
    const auto m = loudness::measure(pcm);
    ASSERT_TRUE(m.has_value());
    EXPECT_NEAR(m->integrated_lufs, -23.0, 0.1);
    EXPECT_NEAR(m->true_peak_dbtp, -23.0, 0.1);
    EXPECT_FALSE(loudness::measure(loudness::Pcm{}).has_value());
}

TEST(Loudness, MasteringMeetsTheTargetUnderTheCeilingWithoutMovingAnyNote) {
    // A quiet tone with loud short hits twice a second: the hits need the limiter, the tone the gain.
    loudness::Pcm pcm = stereo(20.0);
    for (std::size_t i = 0; i < pcm.frames(); ++i) {
        const double t = static_cast<double>(i) / pcm.sample_rate;
        const double since_hit = std::fmod(t, 0.5);
        const double hit = 0.9 * std::exp(-since_hit * 40.0) * std::sin(2 * M_PI * 180.0 * since_hit);
        const double tone = 0.05 * std::sin(2 * M_PI * 330.0 * t);
        pcm.samples[2 * i] = static_cast<float>(tone + hit);
        pcm.samples[2 * i + 1] = static_cast<float>(tone - 0.5 * hit);
    }
    const loudness::Pcm original = pcm;
    loudness::MasterSettings settings;
    const auto report = loudness::master(pcm, settings);
    ASSERT_TRUE(report.has_value());
    EXPECT_NEAR(report->result.integrated_lufs, settings.target_lufs, 0.1);
    EXPECT_LE(report->result.true_peak_dbtp, settings.ceiling_dbtp + 0.01);
    EXPECT_GT(report->max_reduction_db, 1.0) << "the hits should have needed the limiter";

    // Mastering only scales each sample by a smooth positive gain: a delayed or clipped note would show as a
    // jump in the ratio of output to input.
    double previous = -1;  // gain of the frame before, when it was loud enough to tell
    for (std::size_t i = 0; i < pcm.samples.size(); i += 2) {
        if (std::fabs(original.samples[i]) < 0.01) {
            previous = -1;
            continue;
        }
        const double gain = pcm.samples[i] / original.samples[i];
        ASSERT_GT(gain, 0.0) << "sample " << i / 2;
        if (previous > 0) {
            ASSERT_NEAR(gain / previous, 1.0, 0.02) << "sample " << i / 2;
        }
        previous = gain;
    }

    // The 16-bit file it writes reads back as the same song.
    const fs::path wav = fs::temp_directory_path() / "tumbleroo-loudness-test.wav";
    ASSERT_TRUE(loudness::write_wav16(wav.string(), pcm));
    const auto back = loudness::read_wav(wav.string());
    fs::remove(wav);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->frames(), pcm.frames());
    EXPECT_NEAR(loudness::measure(*back)->integrated_lufs, report->result.integrated_lufs, 0.02);
}

std::vector<std::string> shipped_songs() {
    std::ifstream in(k_assets / "catalogue" / "songs.json");
    const auto catalogue = nlohmann::json::parse(in, nullptr, false);
    std::vector<std::string> names;
    if (catalogue.is_array()) {
        for (const auto& song : catalogue) names.push_back(song.value("Nameid", ""));
    }
    return names;
}

class ShippedSong : public ::testing::TestWithParam<std::string> {};

TEST_P(ShippedSong, PlaysAtTheCommonLoudnessWithRoomUnderFullScale) {
    std::string error;
    const auto pcm = loudness::read_mp3((k_assets / "songs" / (GetParam() + ".mp3")).string(), &error);
    ASSERT_TRUE(pcm.has_value()) << error;
    const auto m = loudness::measure(*pcm, &error);
    ASSERT_TRUE(m.has_value()) << error;
    EXPECT_NEAR(m->integrated_lufs, k_target_lufs, k_tolerance_lu);
    EXPECT_LT(m->true_peak_dbtp, k_peak_limit_dbtp);
}

INSTANTIATE_TEST_SUITE_P(Catalogue, ShippedSong, ::testing::ValuesIn(shipped_songs()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
