// Voices and sound effects mixed by the desktop output, driven by a simulated device: voices sum at their
// volumes, each plays its own stream, clips end, loop, pause and resample, and a clip that cannot be read
// stops cleanly.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/desktop/audio/mixer.h"
#include "engine/io/log.h"
#include "simulated_device.h"

namespace {

using namespace desktop_test;

std::size_t first_sounding(const SimulatedDevice& device, std::size_t from = 0) {
    for (std::size_t i = from; i < device.frames_played(); ++i)
        if (device.played[2 * i] != 0.0f || device.played[2 * i + 1] != 0.0f) return i;
    return device.frames_played();
}

std::size_t first_sounding_above(const SimulatedDevice& device, std::size_t from, float level) {
    for (std::size_t i = from; i < device.frames_played(); ++i)
        if (device.left(i) > level) return i;
    return device.frames_played();
}

std::size_t sounding_frames(const SimulatedDevice& device) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < device.frames_played(); ++i)
        if (device.played[2 * i] != 0.0f || device.played[2 * i + 1] != 0.0f) ++n;
    return n;
}

TEST(Mixer, TwoVoicesOnTheSameClipEachPlayTheirOwnStream) {
    SimulatedDevice device;
    auto clip = ramp_clip(3.0);
    auto first = device.output.create_voice();
    auto second = device.output.create_voice();
    first->set_clip(clip);
    second->set_clip(clip);
    first->play();
    second->seek(1.0);
    second->play();
    device.run(0.5);

    EXPECT_NEAR(second->position() - first->position(), 1.0, 1e-9);
    // Left: frame i of one plus frame i + 44100 of the other; right: 0.5 + 0.5.
    const std::size_t start = first_sounding(device);
    for (std::size_t i = start; i < start + 10000; i += 997) {
        SCOPED_TRACE(i);
        const long frame = static_cast<long>(i - start);
        EXPECT_EQ(ramp_frame(device.left(i)), 2 * frame + 44100);
        EXPECT_FLOAT_EQ(device.played[2 * i + 1], 1.0f);
    }
}

TEST(Mixer, VoicesOnDifferentClipsSumAtTheirVolumes) {
    SimulatedDevice device;
    auto song = device.output.create_voice();
    auto preview = device.output.create_voice();
    song->set_clip(constant_clip(1.0, 0.5f));
    preview->set_clip(constant_clip(1.0, 0.25f));
    song->set_volume(0.5f);
    song->play();
    preview->play();
    device.run(0.3);
    const std::size_t i = first_sounding(device) + 2000;
    EXPECT_FLOAT_EQ(device.played[2 * i], 0.5f * 0.5f + 0.25f);
    EXPECT_FLOAT_EQ(device.played[2 * i + 1], 0.5f * 0.5f + 0.25f);
}

TEST(Mixer, AClipThatPlaysOutStopsAndRewindsAfterEveryFramePlayedOnce) {
    SimulatedDevice device;
    auto voice = device.output.create_voice();
    auto clip = constant_clip(0.3, 0.5f);
    voice->set_clip(clip);
    voice->play();
    double latest = 0.0;
    device.run(0.6, [&](double) {
        if (voice->is_playing()) latest = voice->position();
    });
    EXPECT_FALSE(voice->is_playing());
    EXPECT_EQ(voice->position(), 0.0);
    EXPECT_NEAR(latest, 0.3, 0.001);
    EXPECT_EQ(sounding_frames(device), static_cast<std::size_t>(clip->length_samples()));
}

TEST(Mixer, ALoopingClipStartsOverWithoutAGapAndKeepsPlaying) {
    SimulatedDevice device;
    auto voice = device.output.create_voice();
    auto clip = ramp_clip(0.25);
    const long length = static_cast<long>(clip->length_samples());
    voice->set_loop(true);
    voice->set_clip(clip);
    voice->play();
    int wraps = 0;
    double previous = 0.0;
    double highest = 0.0;
    device.run(1.0, [&](double) {
        const double p = voice->position();
        highest = std::max(highest, p);
        if (p < previous) ++wraps;
        previous = p;
    });
    EXPECT_LE(highest, 0.25);
    EXPECT_TRUE(voice->is_playing());
    EXPECT_GE(wraps, 3);
    const std::size_t start = first_sounding(device);
    std::size_t mismatches = 0;
    for (std::size_t i = start; i < device.frames_played(); ++i)
        if (ramp_frame(device.left(i)) != static_cast<long>(i - start) % length) ++mismatches;
    EXPECT_EQ(mismatches, 0u);
}

TEST(Mixer, APausedVoiceFallsSilentAndKeepsItsPlace) {
    SimulatedDevice device;
    auto voice = device.output.create_voice();
    voice->set_clip(constant_clip(2.0, 0.5f));
    voice->play();
    device.run(0.4);
    voice->pause();
    const double paused = voice->position();
    // What was already handed over plays out, then a short fade; after that all is silent.
    device.run(k_period + engine::Mixer::k_fade_seconds);
    const std::size_t silent_from = device.frames_played();
    device.run(0.3);
    EXPECT_EQ(first_sounding(device, silent_from), device.frames_played());
    EXPECT_EQ(voice->position(), paused);
    EXPECT_FALSE(voice->is_playing());
}

TEST(Mixer, AClipAtAnotherRateIsResampledToTheDeviceRate) {
    SimulatedDevice device;
    auto voice = device.output.create_voice();
    // Mono at half the device rate: each frame goes to both sides, every other device frame is interpolated.
    std::vector<float> ramp(11025);
    for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<float>(static_cast<double>(i) * 1e-5);
    voice->set_clip(engine::AudioClip::from_samples("half rate", 22050, 1, std::move(ramp)));
    voice->play();
    double latest = 0.0;
    device.run(0.8, [&](double) {
        if (voice->is_playing()) latest = voice->position();
    });
    EXPECT_FALSE(voice->is_playing());
    EXPECT_NEAR(latest, 0.5, 0.001);
    // Frame 0 of the clip is silent, so the sound is found from device frame 1 of the voice.
    const std::size_t start = first_sounding(device) - 1;
    for (std::size_t j = 1; j < 22000; j += 777) {
        SCOPED_TRACE(j);
        EXPECT_NEAR(device.left(start + j), static_cast<double>(j) * 0.5e-5, 1e-6);
        EXPECT_EQ(device.left(start + j), device.played[2 * (start + j) + 1]);
    }
    EXPECT_NEAR(static_cast<double>(sounding_frames(device)), 22050.0, 2.0);
}

TEST(Mixer, SoundEffectsPlayOverTheSongAndGiveTheirChannelsBack) {
    SimulatedDevice device;
    auto song = device.output.create_voice();
    song->set_clip(constant_clip(5.0, 0.25f));
    song->play();
    auto tick = constant_clip(0.1, 0.5f);
    // A count-up: a tick every 20 ms, far more ticks over the run than there are channels.
    int ticks = 0;
    double next = 0.05;
    device.run(3.0, [&](double now) {
        if (now >= next && ticks < 120) {
            device.output.play_one_shot(tick, 1.0f);
            ++ticks;
            next += 0.02;
        }
    });
    EXPECT_EQ(ticks, 120);
    // While ticks sound (several at once) the left side is the song plus them; after the last, the song alone.
    const std::size_t during = static_cast<std::size_t>(1.0 * k_rate);
    EXPECT_GE(device.left(during), 0.25f + 3 * 0.5f);
    EXPECT_FLOAT_EQ(device.left(device.frames_played() - 1), 0.25f);

    // A burst of more effects than there are channels: the oldest give way, the newest all sound together.
    const std::size_t burst_from = device.frames_played();
    for (int i = 0; i < 100; ++i) device.output.play_one_shot(tick, 1.0f);
    device.run(0.2);
    const std::size_t burst = first_sounding_above(device, burst_from, 0.3f);
    ASSERT_LT(burst, device.frames_played());
    EXPECT_FLOAT_EQ(device.left(burst), 0.25f + 63 * 0.5f);  // every channel but the song's

    // No channel was lost to a finished effect: a new player still sounds.
    auto late = device.output.create_voice();
    late->set_clip(constant_clip(1.0, 0.125f));
    late->play();
    device.run(0.2);
    EXPECT_FLOAT_EQ(device.left(device.frames_played() - 1), 0.25f + 0.125f);
}

TEST(Mixer, AClipWhoseFileIsGoneStopsAtOnceWithALogLine) {
    const auto dir = std::filesystem::temp_directory_path() / ("tumbleroo_mixer_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto path = dir / "gone.mp3";
    std::filesystem::copy_file(std::string(TUMBLEROO_TEST_DATA) + "/tone_1s.mp3", path,
                               std::filesystem::copy_options::overwrite_existing);
    auto clip = engine::AudioClip::open_mp3(path.string());
    ASSERT_NE(clip, nullptr);
    std::filesystem::remove_all(dir);

    std::vector<std::string> errors;
    engine::log::set_echo(false);
    const int id = engine::log::subscribe([&](engine::LogLevel level, const std::string& text) {
        if (level == engine::LogLevel::Error) errors.push_back(text);
    });
    SimulatedDevice device;
    auto voice = device.output.create_voice();
    voice->set_clip(clip);
    voice->play();
    device.run(0.1);
    engine::log::unsubscribe(id);
    engine::log::set_echo(true);

    EXPECT_FALSE(voice->is_playing());
    EXPECT_EQ(voice->position(), 0.0);
    EXPECT_EQ(sounding_frames(device), 0u);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("gone"), std::string::npos) << errors[0];
}

}  // namespace
