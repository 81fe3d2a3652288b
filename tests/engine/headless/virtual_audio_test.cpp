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
