// The real output through SDL's disk driver (no sound card, no display): a song clip is streamed, decoded,
// mixed and written, and its position follows what was written.
#include "engine/desktop/audio/sdl_audio_output.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/audio/audio_clip.h"
#include "engine/desktop/audio/alsa_probe.h"

namespace {

std::vector<float> read_floats(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
}

// Sets an environment variable for one test and puts the old value back, so other tests in this program
// (the window's) see the environment they started with.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (m_old) {
            ::setenv(m_name, m_old->c_str(), 1);
        } else {
            ::unsetenv(m_name);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

// SDL's ALSA driver is tried only where its device opens (its own failing try waits about 100 ms).
TEST(SdlAudioOutput, AnAlsaDeviceThatDoesNotOpenIsRefusedByName) {
    const ScopedEnv device("AUDIODEV", "tumbleroo_no_such_device");
    const std::string refusal = engine::alsa_playback_refusal();
    EXPECT_NE(refusal.find("cannot open \"tumbleroo_no_such_device\""), std::string::npos) << refusal;
}

TEST(SdlAudioOutput, TheDiskDriverWritesTheWholeToneOnceWhileThePositionFollowsIt) {
    const auto file = std::filesystem::temp_directory_path() /
                      ("tumbleroo_disk_audio_" + std::to_string(::getpid()) + ".raw");
    const ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    const ScopedEnv output("SDL_DISKAUDIOFILE", file.string());
    // At real time (the driver's own pace): without a delay the device outruns the decoder on a loaded
    // machine and writes silence between the tone's samples.
    const ScopedEnv delay("SDL_DISKAUDIODELAY", "23");

    auto clip = engine::AudioClip::open_mp3(std::string(TUMBLEROO_TEST_DATA) + "/tone_1s.mp3");
    ASSERT_NE(clip, nullptr);
    double latest = 0.0;
    bool monotonic = true;
    bool never_ahead = true;
    {
        auto out = engine::SdlAudioOutput::open();
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out->driver(), "disk");
        auto voice = out->create_voice();
        voice->set_clip(clip);
        voice->play();
        // The deadline only guards against a hang.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            out->advance(0.0);
            if (!voice->is_playing()) break;
            const double p = voice->position();
            monotonic = monotonic && p >= latest;
            latest = p;
            const double written = static_cast<double>(out->stats().frames_rendered) / 44100.0;
            never_ahead = never_ahead && p <= written + 1024.0 / 44100.0;
        }
        EXPECT_FALSE(voice->is_playing());
        EXPECT_EQ(voice->position(), 0.0);
    }
    EXPECT_TRUE(monotonic);
    EXPECT_TRUE(never_ahead);
    EXPECT_GT(latest, 0.97);

    const std::vector<float> samples = read_floats(file);
    std::filesystem::remove(file);
    std::size_t sounding = 0;
    float peak = 0.0f;
    for (std::size_t i = 0; i + 1 < samples.size(); i += 2) {
        const float loudest = std::max(std::abs(samples[i]), std::abs(samples[i + 1]));
        peak = std::max(peak, loudest);
        if (loudest > 1e-4f) ++sounding;
    }
    EXPECT_GT(peak, 0.3f);
    // Every frame of the tone was written once (a few fall near a zero crossing on both sides).
    EXPECT_NEAR(static_cast<double>(sounding), static_cast<double>(clip->length_samples()), 100.0);
}

}  // namespace
