// Loading a song on the play screen: the real demo files, broken or missing files, and the menu's loader.
#include <gtest/gtest.h>

#include "engine/audio/audio_clip.h"
#include "data/beat_map.h"
#include "data/read_data_song.h"
#include "play_screen_fixture.h"

namespace {

using play_screen::PlayScreen;
using namespace gameplay_tuning;

// Opens the play screen on real, broken and generated songs and checks what the load leaves
// behind: beat times, placed tiles, revival offsets, the clip and whether the start tap works.
// Files must be in place before open_play_screen, which starts a new app run and steps the frame
// in which the loads finish. The menu's loader is tested apart from that screen, with a player and
// a reader on one object, and its results are likewise read after a step.
struct SongLoading : PlayScreen {};

// Both parts must stand in the same line. An empty b is found in any string, so leaving it out
// tests a alone.
bool contains_line(const std::vector<std::string>& lines, const std::string& a, const std::string& b = "") {
    for (const auto& l : lines)
        if (l.find(a) != std::string::npos && l.find(b) != std::string::npos) return true;
    return false;
}

TEST_F(SongLoading, SongZeroStandsAsAnOpeningTrackWithItsFinishPlatform) {
    open_play_screen();
    const std::string nameid = nameid_of(0);
    // The expected times are parsed from the same file the game loads, so the test holds when a
    // demo map changes.
    BeatMap file = parse_beat_map(test_files::read_file(engine::streaming_assets_path() + "/" + nameid + ".txt"),
                                  nameid + ".txt");
    ASSERT_TRUE(file.ok()) << file.error;
    ASSERT_EQ(beats(), static_cast<int>(file.times.size()));
    for (int k = 0; k < beats(); ++k) EXPECT_EQ(manager().nodes[static_cast<std::size_t>(k)].time, file.times[static_cast<std::size_t>(k)]);

    EXPECT_TRUE(manager().IsSongReady());
    EXPECT_EQ(manager().gamestate, GameState::Ready);
    EXPECT_TRUE(shown("pn_taptostart"));
    ASSERT_NE(manager().audio->clip(), nullptr);
    EXPECT_EQ(manager().audio->clip()->name(), nameid);
    EXPECT_FALSE(manager().audio->is_playing()) << "the song waits for the start tap";

    // The opening batch: every beat within 25 units of the ball's start, at its final place in the play area.
    int expected = 0;
    while (expected < beats() && file.times[static_cast<std::size_t>(expected)] * k_speednode <= 25.0f) ++expected;
    // With no tile expected, the loop below would check nothing.
    ASSERT_GE(expected, 1);
    EXPECT_EQ(tiles_placed(), expected);
    // Offsets and tiles are paired by index, so there must be exactly one offset for each tile
    // placed.
    EXPECT_EQ(manager().list_posx_revival.size(), static_cast<std::size_t>(expected));
    for (int k = 0; k < expected; ++k) {
        SCOPED_TRACE("tile " + std::to_string(k));
        const Node& node = manager().nodes[static_cast<std::size_t>(k)];
        EXPECT_EQ(node.index, k);
        EXPECT_EQ(node.hop->parent(), manager().GamePlay);
        EXPECT_EQ(node.hop->world_position(),
                  glm::vec3(manager().list_posx_revival[static_cast<std::size_t>(k)], k_pos_curent.y,
                            k_pos_curent.z + node.time * k_speednode));
    }
    ASSERT_TRUE(manager().hopFinish);
    EXPECT_TRUE(manager().hopFinish->active_in_hierarchy());
    const glm::vec3 finish = manager().hopFinish->world_position();
    EXPECT_EQ(finish.x, 0.0f);
    EXPECT_EQ(finish.y, k_pos_curent.y);
    // The platform stands 15 units past the last beat's tile. The float comparison allows for
    // rounding when the sum is made in another order.
    EXPECT_FLOAT_EQ(finish.z, k_pos_curent.z + file.times.back() * k_speednode + 15.0f);
}

TEST_F(SongLoading, EveryDemoSongOfTheCatalogueLoads) {
    const int songs = static_cast<int>(catalogue_songs().size());
    ASSERT_GE(songs, 8);
    for (int song = 0; song < songs; ++song) {
        SCOPED_TRACE(nameid_of(song));
        // This replaces the backend, so nothing fetched from the world in one pass may be used in
        // the next.
        open_play_screen(song);
        EXPECT_TRUE(manager().IsSongReady());
        EXPECT_GE(beats(), 60);
        EXPECT_GE(tiles_placed(), 1);
        // The message is built only when the check fails, so front() is not reached on an empty
        // list.
        EXPECT_TRUE(m_log.errors.empty()) << m_log.errors.front();
    }
}

TEST_F(SongLoading, TrackIsNotReadyUntilTheLoadsHaveArrived) {
    open_play_screen();
    // Tiles are remembered by pointer because the nodes need not lead to them after the restart.
    // The pool hides tiles rather than destroying them, so the pointers can still be read.
    std::vector<engine::SceneObject*> before;
    for (const Node& node : manager().nodes)
        if (node.hop) before.push_back(node.hop.get());
    manager().Restar_GamePlay();
    EXPECT_FALSE(manager().IsSongReady()) << "both loads are under way again";
    for (engine::SceneObject* tile : before) EXPECT_FALSE(tile->active_self()) << "back in the pool";
    hb().step();
    EXPECT_TRUE(manager().IsSongReady());
    EXPECT_GE(tiles_placed(), 1);
    // Reloaded without passing the results screen: the revival offsets still belong to the new tiles.
    ASSERT_EQ(manager().list_posx_revival.size(), static_cast<std::size_t>(tiles_placed()));
    // Offsets left over from the first load would shift this pairing.
    for (int k = 0; k < tiles_placed(); ++k)
        EXPECT_EQ(manager().list_posx_revival[static_cast<std::size_t>(k)],
                  manager().nodes[static_cast<std::size_t>(k)].hop->world_position().x);
}

// One broken set of files. When has_track is false no tile may be placed; when it is true the tile
// count is left unchecked, as the map could be read and only the audio failed.
struct BrokenSong {
    const char* name;
    const char* beat_map;  // null: no file
    const char* audio;     // null: no file; "" : song 0's real audio
    const char* expected;  // in the error line
    bool has_track;        // the beat map itself was fine
};

TEST_F(SongLoading, BrokenOrMissingFilesStopTheLoadAndTheStartTap) {
    const BrokenSong cases[] = {
        {"missing beat map", nullptr, "", ".txt", false},
        {"empty beat map", "", "", "no beats", false},
        {"beat map with a word in it", "1.0\n1.5\nsoon\n2.5", "", "beat 3", false},
        {"missing audio", "1.0\n1.5\n2.0", nullptr, ".mp3", true},
        {"audio that is not an MP3", "1.0\n1.5\n2.0", "just some text", ".mp3", true},
        {"beats after the end of the audio", "1.0\n1.5\n2.0\n900.5", "", "line 4) at 900.5 s lies beyond", true},
        {"a negative beat", "-1.0\n1.5\n2.0", "", "beat 1 (line 1) at -1 s is negative", false},
        {"beats out of order", "1.0\n2.0\n1.5", "", "beat 3 (line 3) at 1.5 s is not after", false},
        {"a repeated beat", "1.0\n1.5\n1.5\n2.0", "", "beat 3 (line 3)", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path dir = own_songs_folder();
        const std::string nameid = nameid_of(0);
        // All cases share one folder, so a file left by the last case would spoil a "missing" case
        // and make copy_file fail on an existing target. Removing a file that is not there is no
        // error.
        std::filesystem::remove(dir / (nameid + ".txt"));
        std::filesystem::remove(dir / (nameid + ".mp3"));
        if (c.beat_map) test_files::write_file(dir / (nameid + ".txt"), c.beat_map);
        if (c.audio && *c.audio) test_files::write_file(dir / (nameid + ".mp3"), c.audio);
        if (c.audio && !*c.audio)
            std::filesystem::copy_file(std::string(TUMBLEROO_ASSETS_DIR) + "/songs/" + nameid + ".mp3",
                                       dir / (nameid + ".mp3"));
        // The capture outlives each app run, so an old error could otherwise satisfy this case.
        m_log.errors.clear();
        open_play_screen();

        EXPECT_FALSE(manager().IsSongReady());
        EXPECT_TRUE(manager().IsSongLoadFailed());
        EXPECT_TRUE(contains_line(m_log.errors, "Song load fail!", c.expected))
            << (m_log.errors.empty() ? "no error line" : m_log.errors.front());
        if (!c.has_track) {
            EXPECT_EQ(tiles_placed(), 0);
        }

        const glm::vec3 start = ball_position();
        tap_start();
        // Further frames after the tap, so that a start that comes late would be noticed too.
        hb().step(10);
        EXPECT_EQ(manager().gamestate, GameState::Ready);
        EXPECT_TRUE(shown("pn_taptostart")) << "the panel waits for a song that can be played";
        EXPECT_EQ(ball_position(), start);
        EXPECT_FALSE(manager().audio->is_playing());
    }
}

struct ReadDataSongTest : ::testing::Test {
    test_files::LogCapture log;
    engine::HeadlessBackend hb;
    engine::AudioPlayer* player = nullptr;
    ReadDataSong* reader = nullptr;
    void SetUp() override {
        hb.world().create_scene("Menu");
        engine::SceneObject* o = hb.world().create_object("AudioControl");
        player = o->add_component<engine::AudioPlayer>();
        reader = o->add_component<ReadDataSong>();
        hb.step();
    }
};

TEST_F(ReadDataSongTest, BeatMapPathIsTheSongsFolderThenTheName) {
    EXPECT_EQ(ReadDataSong::Load_txtMap("neondiner"), engine::streaming_assets_path() + "/neondiner.txt");
    // Instance is a stored field here, read with get(), not a call that makes an object when there
    // is none.
    EXPECT_EQ(ReadDataSong::Instance.get(), reader) << "stored at creation";
}

TEST_F(ReadDataSongTest, PreviewLoadsPausedOrPlaying) {
    // The last argument decides whether the clip plays once it has arrived, which takes until the
    // next step.
    reader->ClipCurrent("coraldrift", player, false);
    hb.step();
    ASSERT_NE(player->clip(), nullptr);
    EXPECT_EQ(player->clip()->name(), "coraldrift");
    EXPECT_FALSE(player->is_playing());
    // Time would move on during these frames if the clip were playing.
    hb.step(5);
    EXPECT_EQ(player->time(), 0.0) << "the new clip waits at its start";

    reader->ClipCurrent("neondiner", player, true);
    hb.step();
    EXPECT_EQ(player->clip()->name(), "neondiner");
    EXPECT_TRUE(player->is_playing());
}

TEST_F(ReadDataSongTest, MissingSongStopsThePlayerAndKeepsTheLastClip) {
    // Gives the player a running clip, so there is something to stop and something to keep.
    reader->ClipCurrent("coraldrift", player, true);
    hb.step();
    reader->ClipCurrent("no_such_song", player, true);
    EXPECT_FALSE(player->is_playing()) << "stopped at once";
    hb.step();
    ASSERT_NE(player->clip(), nullptr);
    EXPECT_EQ(player->clip()->name(), "coraldrift");
    // The failed request asked for playing, but that must not restart the old clip.
    EXPECT_FALSE(player->is_playing());
    ASSERT_FALSE(log.lines.empty());
    EXPECT_EQ(log.lines.back(), "Not Found");
}

}  // namespace

namespace {

TEST_F(ReadDataSongTest, AFileThatIsNotAudioFailsWithItsReasonNotAsMissing) {
    test_files::ScratchDir songs;
    test_files::write_file(songs / "broken.mp3", "this is not an mp3 file at all, only text");
    engine::set_streaming_assets_path(songs.path().string());
    reader->ClipCurrent("broken", player, true);
    hb.step();
    // The path is global and this fixture does not restore it. It is reset before the first
    // ASSERT, which would leave the test early on failure.
    engine::set_streaming_assets_path("");
    ASSERT_FALSE(log.lines.empty());
    // Searching backwards from position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(log.lines.back().rfind("Data load Failed : ", 0), 0u) << log.lines.back();
    EXPECT_EQ(player->clip(), nullptr);
}

}  // namespace

namespace {

// A map of a million beats, a millisecond apart, over silence of its length: it loads, the opening track holds
// only what is in view, and the song plays.
TEST_F(SongLoading, AMillionBeatMapLoadsBuildsOnlyTheTrackInViewAndPlays) {
    constexpr int k_beats = 1'000'000;
    std::string text;
    // The longest line, "1000.999" with its line feed, takes 9 bytes, so the text never has to
    // grow.
    text.reserve(static_cast<std::size_t>(k_beats) * 9);
    char line[32];
    for (int i = 0; i < k_beats; ++i) {
        // Built from whole numbers, so no rounding adds up: i = 1500 gives "2.500" and the last i
        // gives "1000.999". Floats near 1000 lie about 0.00006 apart, well under a millisecond, so
        // neighbouring beats stay distinct and in order.
        const int n = std::snprintf(line, sizeof line, "%d.%03d\n", 1 + i / 1000, i % 1000);
        text.append(line, static_cast<std::size_t>(n));
    }
    // Has to come before the screen opens, since it writes the files and sets the folder the load
    // reads from.
    use_beat_map(text);
    open_play_screen();
    ASSERT_TRUE(manager().IsSongReady()) << (m_log.errors.empty() ? "" : m_log.errors.front());
    ASSERT_EQ(beats(), k_beats);
    EXPECT_EQ(manager().nodes.back().time, 1000.999f);
    const int opening = tiles_placed();
    int in_view = 0;
    while (manager().nodes[static_cast<std::size_t>(in_view)].time * k_speednode <= 25.0f) ++in_view;
    EXPECT_EQ(opening, in_view) << "the beats within the opening 25 units";
    EXPECT_LT(opening, 10'000);

    tap_start();
    // The tap takes two frames and this adds 100. At one new tile a frame at most, that gives the
    // limit of 102 below.
    hb().step(100);
    EXPECT_NE(manager().gamestate, GameState::Ready);
    EXPECT_GT(song_time(), 0.5f);
    // One tile a frame joins the track as the ball advances: never the whole map.
    EXPECT_LE(tiles_placed(), opening + 102);
}

}  // namespace
