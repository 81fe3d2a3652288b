// The headless audio clock: exact with frame time while playing, still while paused, rewound by stop.
#include <gtest/gtest.h>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_player.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/headless/headless_backend.h"

namespace {

TEST(VirtualAudioClock, FollowsPlayPauseResumeAndStopExactly) {
    engine::HeadlessBackend hb{{.step_seconds = 0.02}};
    auto* player = hb.world().create_scene("S").create_object("song")->add_component<engine::AudioPlayer>();
    player->set_clip(engine::AudioClip::from_samples("s", 1000, 1, std::vector<float>(3000, 0.0f)));  // 3 s

    struct Step {
        const char* what;
        int frames;
        double expect;
        bool playing;
    };
    auto check = [&](const Step& s) {
        SCOPED_TRACE(s.what);
        hb.step(s.frames);
        EXPECT_NEAR(player->time(), s.expect, 1e-6);
        EXPECT_EQ(player->is_playing(), s.playing);
    };
    player->play();
    check({"playing 10 frames", 10, 0.2, true});
    player->pause();
    check({"paused 25 frames", 25, 0.2, false});
    player->resume();
    check({"resumed 5 frames", 5, 0.3, true});
    player->stop();
    check({"stopped", 3, 0.0, false});
    player->play();
    check({"played out", 200, 0.0, false});
}

}  // namespace

namespace {

// A virtual sound card that plays late: the clock reads what is handed over less the latency it allows for
// (the player's offset), holds at the start until that is heard, and the world learns how far the clock runs
// ahead of the sound.
TEST(VirtualAudioClock, ASimulatedLatencyIsCorrectedByTheOffset) {
    struct Case {
        const char* name;
        double simulated;
        double offset;
    };
    const Case cases[] = {{"no latency", 0.0, 0.0}, {"40 ms, no offset", 0.04, 0.0}, {"40 ms, offset 40", 0.04, 0.04},
                          {"150 ms, offset 100", 0.15, 0.10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::HeadlessBackend hb{{.step_seconds = 0.01, .simulated_latency_seconds = c.simulated}};
        hb.audio().set_audio_offset(c.offset);
        auto* player = hb.world().create_scene("S").create_object("song")->add_component<engine::AudioPlayer>();
        player->set_clip(engine::AudioClip::from_samples("s", 1000, 1, std::vector<float>(3000, 0.0f)));  // 3 s
        player->play();
        hb.step(5);  // 50 ms handed over
        EXPECT_NEAR(player->time(), std::max(0.0, 0.05 - c.offset), 1e-9);
        hb.step(95);  // 1 s handed over
        EXPECT_NEAR(player->time(), 1.0 - c.offset, 1e-9);
        EXPECT_NEAR(hb.world().time.clock_lead, c.simulated - c.offset, 1e-12);
        // A seek is heard from where it went, after the offset.
        player->set_time(2.0);
        hb.step(1);
        EXPECT_NEAR(player->time(), std::max(2.0, 2.01 - c.offset), 1e-9);
        // Played out only once the end is heard by the clock's reckoning.
        hb.step(static_cast<int>(100 * (1.0 - 0.01 + c.offset)) - 1);
        EXPECT_TRUE(player->is_playing());
        hb.step(2);
        EXPECT_FALSE(player->is_playing());
    }
}

}  // namespace
