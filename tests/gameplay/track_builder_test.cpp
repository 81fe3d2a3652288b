// The track builder: index tables, offsets of opening and later tiles, the slide, stars, diamonds, schemes.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

#include "engine/render/mesh_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/text_label_3d.h"
#include "gameplay/pool_manager.h"
#include "play_screen_fixture.h"

namespace {

using play_screen::beat_map_text;
using play_screen::even_beats;
using play_screen::PlayScreen;
using namespace gameplay_tuning;

// Loads a generated beat map into the real play screen and then drives the builder by hand.
// Loading places the opening batch, and further tiles come from direct Init_node calls or, in the
// playing test, from stepped frames. Progress is read from the length of list_posx_revival, which
// grows by one entry per placed tile, so its size is also the index of the next tile. A fatal
// assertion inside load leaves load itself and not the calling test.
struct TrackBuilder : PlayScreen {
    void load(const std::vector<float>& times) {
        use_beat_map(beat_map_text(times));
        open_play_screen();
        ASSERT_TRUE(manager().IsSongReady());
    }
    // Places the rest of the track the way the every-frame test would, one tile per call.
    void place_all() {
        while (manager().list_posx_revival.size() < manager().nodes.size()) manager().Init_node();
    }
    // Precondition: tile k has been placed, because hop is dereferenced without a check.
    float tile_x(int k) { return manager().nodes[static_cast<std::size_t>(k)].hop->world_position().x; }
    std::string label_of(engine::SceneObject* star) {
        return star->child(3)->get_component<engine::TextLabel3D>()->text();
    }
    // The pool files copies under the template's instance id, so the template object has to be
    // found before its list can be counted.
    std::size_t copies_of(const std::string& template_name) {
        engine::SceneObject* t = find("Templates/" + template_name);
        return PoolManager::Instance()->pool[t->instance_id()].size();
    }
    // Counts leading beats and stops at the first one past 25 units, which relies on ascending
    // times. With beats from 1 s every 0.5 s they stand at z = 8, 12, 16, 20, 24, 28, so the
    // result is 5, which is also the index of the first later tile.
    int opening_count() {
        int n = 0;
        while (n < beats() && manager().nodes[static_cast<std::size_t>(n)].time * k_speednode <= 25.0f) ++n;
        return n;
    }
};

// The tolerance absorbs float rounding: 0.37f times 100 need not be exactly 37.
bool whole_hundredths(float x) { return std::abs(x * 100.0f - std::round(x * 100.0f)) < 1e-3f; }

// Expected tables for one map length.
struct Tables {
    int beats;
    std::array<int, 3> star_map;
    std::array<int, 4> dimond_map;
    std::vector<int> scheme_steps;  // landing counts at which the colour scheme advances
};

// Star entries are multiples of a whole third: 40 / 3 gives 13, 26, 39. With three beats the last
// multiple would be 3, past the final index 2, so the table repeats 2. Scheme steps are multiples
// of a whole quarter: 100 / 4 gives 25, 50, 75. With three beats that quarter is 0, so the scheme
// advances at landing 0 and nowhere else.
TEST_F(TrackBuilder, IndexTablesFollowTheLengthOfTheMap) {
    const Tables cases[] = {
        {100, {33, 66, 99}, {10, 30, 55, 90}, {25, 50, 75}},
        {40, {13, 26, 39}, {-5, 0, 10, 30}, {10, 20, 30}},
        {3, {1, 2, 2}, {-15, -20, -20, -7}, {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.beats) + " beats");
        load(even_beats(c.beats, 1.0f, 0.5f));
        EXPECT_EQ(manager().star_map, c.star_map);
        EXPECT_EQ(manager().dimond_map, c.dimond_map);
        std::vector<int> steps;
        // The range includes the landing count equal to the map length, which shows that the
        // fourth quarter, 100 of 100, brings no further change.
        for (int hops = 0; hops <= c.beats; ++hops) {
            const int before = manager().count_bg;
            ball().countHop = hops;
            manager().Next_BG();
            // Compared for inequality because count_bg wraps from 3 to 0 and so does not always
            // grow.
            if (manager().count_bg != before) steps.push_back(hops);
        }
        EXPECT_EQ(steps, c.scheme_steps);
    }
}

TEST_F(TrackBuilder, StarsAndDiamondsStandOnTheirTilesWithTheirLabels) {
    load(even_beats(100, 1.0f, 0.5f));
    std::map<int, std::string> stars;
    std::vector<int> diamonds;
    // Starting from whatever the opening batch left means that a changed pointer marks an object
    // placed by the Init_node call just made.
    engine::SceneObject* last_star = manager().star.get();
    engine::SceneObject* last_diamond = manager().diamond.get();
    while (manager().list_posx_revival.size() < manager().nodes.size()) {
        // Read before Init_node, while the size still equals the index of the tile about to be
        // placed.
        const int k = static_cast<int>(manager().list_posx_revival.size());
        manager().Init_node();
        const float x = manager().list_posx_revival.back();
        const float z = manager().nodes[static_cast<std::size_t>(k)].time * k_speednode;
        if (manager().star.get() != last_star) {
            last_star = manager().star.get();
            stars[k] = label_of(last_star);
            EXPECT_EQ(last_star->world_position(), glm::vec3(x, 0.3f, z));
            EXPECT_TRUE(last_star->child(0)->active_self());
            EXPECT_TRUE(last_star->child(3)->active_self());
        }
        if (manager().diamond.get() != last_diamond) {
            last_diamond = manager().diamond.get();
            diamonds.push_back(k);
            EXPECT_EQ(last_diamond->world_position(), glm::vec3(x, 0.0f, z));
            EXPECT_TRUE(last_diamond->child(0)->active_self());
            EXPECT_TRUE(last_diamond->child(1)->active_self());
        }
    }
    // The labels are fixed texts rather than computed shares: tile 33 of 100 reads 30% and tile 99
    // reads 100%.
    EXPECT_EQ(stars, (std::map<int, std::string>{{33, "30%"}, {66, "60%"}, {99, "100%"}}));
    EXPECT_EQ(diamonds, (std::vector<int>{10, 30, 55, 90}));
}

// The star table for three beats is 1, 2, 2. Tiles 1 and 2 get one star apiece, hence two copies
// and not three, and the shared tile takes the label of the earlier entry, 60% rather than 100%.
TEST_F(TrackBuilder, ShortMapGetsOneStarOnTheTileTwoTableEntriesShare) {
    load({1.0f, 5.0f, 9.0f});  // only the first beat lies within the opening 25 units
    ASSERT_EQ(tiles_placed(), 1);
    place_all();
    EXPECT_EQ(copies_of("Star_Template"), 2u);
    EXPECT_EQ(label_of(manager().star.get()), "60%");
}

// Entry -5 matches no tile index and entry 0 falls in the opening batch, which leaves tiles 10 and
// 30 with a diamond.
TEST_F(TrackBuilder, DiamondsInsideTheOpeningBatchOrBelowZeroGetNoObject) {
    load(even_beats(40, 0.4f, 0.5f));  // dimond_map -5, 0, 10, 30; tile 0 is an opening tile
    place_all();
    EXPECT_EQ(copies_of("dimond_Template"), 2u);
}

// Offsets are random, so the layout is drawn again 40 times and the bounds are checked on each.
// The ranges are lopsided by one hundredth, -1.20 to 1.19 and -0.40 to 0.39.
TEST_F(TrackBuilder, OpeningTilesStayNearTheMiddleExceptTheFirstAndTheLastOfTheMap) {
    // Six beats 0.3 s apart: all inside the opening 25 units, so the last tile of the map is among them.
    load(even_beats(6, 0.5f, 0.3f));
    ASSERT_EQ(tiles_placed(), 6);
    float widest_end = 0.0f;
    for (int run = 0; run < 40; ++run) {
        for (int k = 0; k < 6; ++k) {
            SCOPED_TRACE("run " + std::to_string(run) + " tile " + std::to_string(k));
            const float x = tile_x(k);
            EXPECT_TRUE(whole_hundredths(x)) << x;
            if (k == 0 || k == 5) {
                EXPECT_GE(x, -1.20f);
                EXPECT_LE(x, 1.19f);
                widest_end = std::max(widest_end, std::abs(x));
            } else {
                EXPECT_GE(x, -0.40f);
                EXPECT_LE(x, 0.39f);
            }
        }
        // The restart draws the next layout, and the frame after it lets the restart take effect
        // before tiles are read again.
        manager().Restar_GamePlay();
        hb().step();
    }
    // Without this, ends drawn from the narrow middle range would also pass the bounds above.
    EXPECT_GT(widest_end, 0.4f) << "the ends draw from the whole width";
}

// Inclusive bounds expected for a given gap in seconds between beats.
struct LaterRange {
    const char* name;
    float gap;
    float lo, hi;
};

TEST_F(TrackBuilder, LaterTileOffsetsWidenWithTheGapBeforeTheirBeat) {
    const LaterRange cases[] = {
        {"beats 0.3 s apart", 0.3f, -0.50f, 0.49f},
        {"beats 0.5 s apart", 0.5f, -1.20f, 1.19f},
        {"beats 0.7 s apart", 0.7f, -1.20f, 1.19f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        load(even_beats(150, 1.0f, c.gap));
        // Opening tiles follow their own ranges and are left out. The 0.3 s map has 8 of them,
        // since 8 + 2.4 * 7 = 24.8 still lies within 25 units.
        const int first_later = opening_count();
        place_all();
        float widest = 0.0f;
        for (int k = first_later; k < beats(); ++k) {
            const float x = tile_x(k);
            // The stored offset is where a revived ball is put down, so it has to equal the tile's
            // x exactly.
            EXPECT_EQ(x, manager().list_posx_revival[static_cast<std::size_t>(k)]);
            EXPECT_TRUE(whole_hundredths(x)) << x;
            EXPECT_GE(x, c.lo) << "tile " << k;
            EXPECT_LE(x, c.hi) << "tile " << k;
            widest = std::max(widest, std::abs(x));
        }
        // Guards against draws that are too narrow: the widest must exceed 0.4 for the 0.3 s gap
        // and 0.96 for the others.
        EXPECT_GT(widest, std::abs(c.lo) * 0.8f) << "the draws fill their range";
    }
}

// The limit is strict: beat 21 stands at exactly z = 50, so beat 23 is not yet due and the count
// settles at 23 tiles, beats 0 to 22.
TEST_F(TrackBuilder, WhilePlayingOneTileAFrameIsAddedOnceTheBallNearsTheBeatTwoBehind) {
    load(even_beats(60, 1.0f, 0.25f));  // beat k at z = 8 + 2k; the opening batch holds beats 0 to 8
    const std::size_t opening = manager().list_posx_revival.size();
    ASSERT_EQ(opening, 9u);
    // From z = 30 every beat whose beat-two-behind lies before z = 50 is due: beats 9 to 22.
    ball().object()->set_world_position({0.0f, 0.0f, 30.0f});
    hb().step(10);
    EXPECT_EQ(manager().list_posx_revival.size(), opening) << "nothing is added before the run starts";

    manager().gamestate = GameState::Playing;
    for (std::size_t placed = opening + 1; placed <= 23; ++placed) {
        hb().step();
        ASSERT_EQ(manager().list_posx_revival.size(), placed) << "one tile a frame";
    }
    hb().step(5);
    EXPECT_EQ(manager().list_posx_revival.size(), 23u);
}

// Here k is 5, its beat at 3.5 s and z = 28, so the tile starts at z = 48 and one unit low. After
// 12 frames it has covered 0.2304 of the way and stands near z = 43.39; frame 25 completes the
// half second. The x offset is final from the start.
TEST_F(TrackBuilder, LaterTileSlidesInFromBeyondAndBelowInHalfASecond) {
    load(even_beats(10, 1.0f, 0.5f));
    const int k = opening_count();
    manager().Init_node();
    engine::SceneObject* tile = manager().nodes[static_cast<std::size_t>(k)].hop.get();
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->parent(), manager().GamePlay);
    const float x = manager().list_posx_revival.back();
    const float z = manager().nodes[static_cast<std::size_t>(k)].time * k_speednode;
    EXPECT_EQ(tile->world_position(), glm::vec3(x, k_pos_curent.y - 1.0f, z + 20.0f));

    hb().step(12);  // 0.24 s: in-quad has covered 0.48^2 of the way
    const float eased = 0.48f * 0.48f;
    EXPECT_NEAR(tile->world_position().z, z + 20.0f - 20.0f * eased, 1e-3f);
    EXPECT_NEAR(tile->world_position().y, k_pos_curent.y - 1.0f + eased, 1e-4f);
    hb().step(13);
    EXPECT_NEAR(tile->world_position().z, z, 1e-4f);
    EXPECT_NEAR(tile->world_position().y, k_pos_curent.y, 1e-5f);
    EXPECT_EQ(tile->world_position().x, x);
}

TEST_F(TrackBuilder, SchemeWrapsFromTheLastToTheFirstAndTilesFollowIt) {
    load(even_beats(100, 1.0f, 0.5f));
    engine::SceneObject* tile = manager().nodes[0].hop.get();
    auto* top = tile->child(0)->get_component<engine::MeshRenderer>();
    manager().count_bg = 3;
    ball().countHop = 25;
    manager().Next_BG();
    EXPECT_EQ(manager().count_bg, 0);
    EXPECT_EQ(manager().bg->sprite, manager().sp_bg[0]);
    // Next_BG changes the background at once, while a tile already on the track takes the new
    // material during the following frame.
    hb().step();
    EXPECT_EQ(top->material, manager().materials[0]);
    ball().countHop = 50;
    manager().Next_BG();
    hb().step();
    EXPECT_EQ(manager().count_bg, 1);
    EXPECT_EQ(manager().bg->sprite, manager().sp_bg[1]);
    EXPECT_EQ(top->material, manager().materials[1]);
}

TEST_F(TrackBuilder, ResetDrawsTheSchemeForBackgroundAndOpeningTile) {
    open_play_screen();
    auto* first_top = find("GamePlay/first_note/Top")->get_component<engine::MeshRenderer>();
    std::set<int> seen;
    // If the four schemes are drawn evenly, 30 resets miss one of them in roughly 7 of 10,000 test
    // runs.
    for (int run = 0; run < 30; ++run) {
        manager().Reset_Map();
        const auto i = static_cast<std::size_t>(manager().count_bg);
        // The cast turns a negative index into a huge one, so this one check covers both ends
        // before the arrays are indexed.
        ASSERT_LT(i, 4u);
        seen.insert(manager().count_bg);
        EXPECT_EQ(manager().bg->sprite, manager().sp_bg[i]);
        EXPECT_EQ(first_top->material, manager().materials[i]);
    }
    EXPECT_EQ(seen.size(), 4u);
}

}  // namespace
