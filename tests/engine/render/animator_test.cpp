// Animator states played by name over frames: events, ends, next states, unknown names and copies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/headless/headless_backend.h"
#include "engine/io/log.h"
#include "engine/render/animator.h"
#include "engine/render/particle_effect.h"

namespace {

// Stands in for the game component an authored animation calls (the results screen's star effects).
class EffectProbe : public engine::ComponentOf<EffectProbe> {
public:
    int effects = 0;
    void Effect1() { ++effects; }
};

struct AnimatorPlay : ::testing::Test {
    // Each step moves time on by 0.1 s, which the expected times below count on. Declared first
    // because the world and the scene are reached through it.
    engine::HeadlessBackend hb{{.step_seconds = 0.1}};
    engine::World& world = hb.world();
    engine::Scene& scene = world.create_scene("S");
    std::vector<std::string> warnings;
    // Declared after the list it fills, so the list exists before the first line can arrive.
    int sub = engine::log::subscribe([this](engine::LogLevel level, const std::string& line) {
        if (level == engine::LogLevel::Warning) warnings.push_back(line);
    });
    // The subscriber holds a pointer to this fixture, so it must be gone before the fixture is.
    ~AnimatorPlay() override { engine::log::unsubscribe(sub); }

    // A score pop: grows for 0.3 s, calls the probe at 0.1 s, then returns to idle.
    engine::Animator* score_text(engine::SceneObject* o, EffectProbe* probe) {
        auto* anim = o->add_component<engine::Animator>();
        engine::AnimState pop;
        pop.name = "txt_scoregplay";
        pop.duration = 0.3f;
        pop.next = "txt_scoreidle";
        // The scale follows the time in the state, so a test can read the time back from it: 1.1
        // at 0.1 s, 1.2 at 0.2 s.
        pop.pose = [](engine::SceneObject& obj, float t) { obj.set_local_scale(glm::vec3(1.0f + t)); };
        pop.at(0.1f).add(probe, &EffectProbe::Effect1);
        // The pose and the event are set before this line, because the state is moved into the
        // animator here.
        anim->add_state(std::move(pop));
        // No length and no next state: it holds its pose and does not count as playing.
        anim->add_state("txt_scoreidle", 0.0f).pose = [](engine::SceneObject& obj, float) {
            obj.set_local_scale(glm::vec3(1.0f));
        };
        return anim;
    }
};

// The rows build on each other, one step apart. The third step reaches the end of the 0.3 s state
// and already shows the idle pose, so the scale is 1.0 there and not 1.3. The effect count stays
// at 1 throughout, as the event must not fire again on later frames.
TEST_F(AnimatorPlay, StatePlaysItsEventOnceThenEndsIntoTheNextState) {
    auto* o = scene.create_object("txtScore_curent");
    auto* probe = o->add_component<EffectProbe>();
    auto* anim = score_text(o, probe);
    anim->play("txt_scoregplay");
    EXPECT_EQ(anim->current_state(), "txt_scoregplay");
    EXPECT_TRUE(anim->is_playing());

    struct Frame {
        const char* name;
        const char* state;
        int effects;
        float scale;
    } frames[] = {
        {"0.1 s: the event time", "txt_scoregplay", 1, 1.1f},
        {"0.2 s", "txt_scoregplay", 1, 1.2f},
        {"0.3 s: the end leads to idle", "txt_scoreidle", 1, 1.0f},
        {"0.4 s: idle holds", "txt_scoreidle", 1, 1.0f},
    };
    for (auto& f : frames) {
        SCOPED_TRACE(f.name);
        hb.step();
        EXPECT_EQ(anim->current_state(), f.state);
        EXPECT_EQ(probe->effects, f.effects);
        // Steps of 0.1 do not add up exactly in binary, hence the tolerance.
        EXPECT_NEAR(o->local_scale().x, f.scale, 1e-4f);
    }
    EXPECT_FALSE(anim->is_playing());
}

TEST_F(AnimatorPlay, PlayingTheCurrentStateAgainRestartsIt) {
    auto* o = scene.create_object("txtScore_curent");
    auto* probe = o->add_component<EffectProbe>();
    auto* anim = score_text(o, probe);
    anim->play("txt_scoregplay");
    hb.step(2);
    EXPECT_NEAR(anim->state_time(), 0.2f, 1e-4f);
    anim->play("txt_scoregplay");
    // Back to zero at once, before any step.
    EXPECT_EQ(anim->state_time(), 0.0f);
    hb.step();
    // The first run fired its event within two steps. The restart arms it again, and one step
    // later it has fired a second time.
    EXPECT_EQ(probe->effects, 2);
}

TEST_F(AnimatorPlay, UnknownStateWarnsAndLeavesTheCurrentState) {
    auto* o = scene.create_object("star_endgame");
    auto* probe = o->add_component<EffectProbe>();
    auto* anim = score_text(o, probe);
    anim->play("txt_scoreidle");
    anim->play("star4_endgame");
    EXPECT_EQ(anim->current_state(), "txt_scoreidle");
    // Fatal, because the next line reads the first warning.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("star4_endgame"), std::string::npos);
}

// The template's event was bound to the template's own probe. Copying has to point it at the
// matching component of the copy; a pointer copied as it stands would count on the template
// instead.
TEST_F(AnimatorPlay, CopiedAnimatorCallsTheCopysComponent) {
    auto* tmpl = scene.create_object("template");
    auto* tmpl_probe = tmpl->add_component<EffectProbe>();
    score_text(tmpl, tmpl_probe);
    // Switched off so that only the copy plays; the copy is then switched on by itself.
    tmpl->set_active(false);

    auto* copy = world.instantiate(*tmpl);
    copy->set_active(true);
    copy->get_component<engine::Animator>()->play("txt_scoregplay");
    hb.step();
    EXPECT_EQ(copy->get_component<EffectProbe>()->effects, 1);
    EXPECT_EQ(tmpl_probe->effects, 0);
}

TEST(ParticleEffectPlay, PlayRestartsTheBurstAndItEndsAfterItsLifetime) {
    engine::HeadlessBackend hb{{.step_seconds = 0.1}};
    auto* o = hb.world().create_scene("S").create_object("tile_fx");
    auto* fx = o->add_component<engine::ParticleEffect>();
    fx->duration = 0.1f;
    fx->lifetime = 0.25f;
    EXPECT_FALSE(fx->is_playing());

    fx->play();
    hb.step(2);
    EXPECT_NEAR(fx->elapsed(), 0.2f, 1e-4f);
    const auto first_seed = fx->seed();
    fx->play();
    EXPECT_EQ(fx->elapsed(), 0.0f);
    EXPECT_EQ(fx->play_count(), 2);
    // Each play takes a new seed, so a repeated burst does not look the same.
    EXPECT_NE(fx->seed(), first_seed);
    hb.step(3);
    EXPECT_TRUE(fx->is_playing());
    hb.step();
    EXPECT_FALSE(fx->is_playing());

    fx->play();
    o->set_active(false);  // a hidden effect shows nothing, also when shown again
    o->set_active(true);
    // Switching the object off ended the burst for good; it takes another play() to start one.
    EXPECT_FALSE(fx->is_playing());
}

}  // namespace
