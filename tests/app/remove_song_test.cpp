// Removing one of the player's songs with the real program: its files and its entry go, the others keep their
// numbers and play, its number is never given again, and its stars come back with its audio.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "data/my_songs.h"
#include "data/song_import.h"
#include "engine/io/prefs.h"
#include "import_support.h"

namespace {

using import_test::exit_code;
using import_test::ImportTest;
using import_test::k_eval;
using import_test::read_file;
using import_test::start;
namespace fs = std::filesystem;

// Three imports get 1000, 1001 and 1002 in turn, and the middle one is removed, so a deletion or
// renumbering that reaches too far shows up on either side of it.
TEST_F(ImportTest, ARemovedSongTakesOnlyItsOwnFilesAndEntry) {
    const song_import::Result first = import(k_eval / "ballad70.mp3");
    const song_import::Result middle = import(k_eval / "folk84.mp3");
    const song_import::Result last = import(k_eval / "edm128.mp3");
    ASSERT_EQ(last.outcome, song_import::Outcome::Imported) << last.message;
    // The song is played before its removal so that the store holds progress for it; otherwise the
    // later look-up of its hash would have nothing to find.
    ASSERT_TRUE(play(middle.song).reached_results);
    // A nameid is "my_" followed by the audio's hash, so dropping three characters leaves the key
    // that progress is stored under.
    const std::string hash = middle.nameid.substr(3);

    // Each call runs the program with the same two output files, so a test has to read them before
    // the next call.
    const auto run = [&](int song) {
        return exit_code(start({"--remove-song", std::to_string(song), "--data-dir", dir.string()}, dir / "out.txt",
                               dir / "err.txt"));
    };
    ASSERT_EQ(run(middle.song), 0) << read_file(dir / "err.txt");
    // Parsing throws on empty output or on text after the object, so standard output must hold
    // exactly one JSON value. The ordered type also makes the comparison depend on the key order:
    // removed, nameid, title.
    const auto line = nlohmann::ordered_json::parse(read_file(dir / "out.txt"));
    EXPECT_EQ(line, nlohmann::ordered_json::parse(
                        nlohmann::ordered_json({{"removed", middle.song}, {"nameid", middle.nameid}, {"title", "folk84"}})
                            .dump()));
    EXPECT_NE(read_file(dir / "err.txt").find("Removed \"folk84\""), std::string::npos);
    for (const char* ext : {".mp3", ".txt", ".beats.txt"}) {
        EXPECT_FALSE(fs::exists(songs() / (middle.nameid + ext))) << ext;
        EXPECT_TRUE(fs::exists(songs() / (first.nameid + ext))) << ext;
        EXPECT_TRUE(fs::exists(songs() / (last.nameid + ext))) << ext;
    }
    const std::vector<my_songs::Entry> left = my_songs::read_list(songs());
    // Stops the test here on a wrong count, since the next checks index both entries.
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].song, first.song);
    EXPECT_EQ(left[1].song, last.song);
    // Its progress stays in the store, under its audio.
    EXPECT_TRUE(nlohmann::json::parse(engine::Prefs(dir).get_string(my_songs::k_progress_key)).contains(hash));

    // Gone: asked again, the line is refused and says which songs there are.
    EXPECT_EQ(run(middle.song), 2);
    EXPECT_NE(read_file(dir / "err.txt").find("(1000, 1002)"), std::string::npos) << read_file(dir / "err.txt");
    // The other songs play under their numbers.
    const HeadlessRun played = play(last.song);
    ASSERT_TRUE(played.reached_results) << played.stuck_reason;
    EXPECT_EQ(played.summary.nameid, last.nameid);

    // Imported again, it gets a number of its own (never the removed one), and its stars are back.
    const song_import::Result again = import(k_eval / "folk84.mp3");
    ASSERT_EQ(again.outcome, song_import::Outcome::Imported) << again.message;
    // With 1001 removed and 1002 the highest, the new number is 1003: the gap is not filled.
    EXPECT_EQ(again.song, last.song + 1);
    // Removing 1002 as well leaves 1000 and 1003, so the next import gets 1004.
    ASSERT_EQ(run(last.song), 0);
    EXPECT_EQ(import(k_eval / "shuffle116.mp3").song, last.song + 2) << "the last number is not given again either";
}

TEST_F(ImportTest, RemovingIsRefusedUpFrontWhenItCannotBeDone) {
    ASSERT_EQ(import(k_eval / "ballad70.mp3").outcome, song_import::Outcome::Imported);
    // The state after the one import, song 1000; each refused call below must leave it unchanged.
    const auto before = files();
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* says;
    };
    // "1e3" would equal the imported song 1000 if read as a floating-point number, so it must be
    // refused by its form. The last two cases name that existing song, which leaves the clashing
    // option as the reason for refusal.
    const Case cases[] = {
        {"a catalogue number", {"--remove-song", "3"}, "--remove-song: 3 is outside 1000 to 100000000"},
        {"not a number", {"--remove-song", "1e3"}, "is not a whole decimal number"},
        {"no such song", {"--remove-song", "1001"}, "1 of your own songs are imported (1000); there is no song 1001"},
        {"with --import", {"--remove-song", "1000", "--import", "x.mp3"}, "it cannot go with --import"},
        {"with --autoplay", {"--remove-song", "1000", "--autoplay"}, "it cannot go with --autoplay"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--data-dir", dir.string()});
        EXPECT_EQ(exit_code(start(args, dir / "out.txt", dir / "err.txt")), 2);
        EXPECT_NE(read_file(dir / "err.txt").find(c.says), std::string::npos) << read_file(dir / "err.txt");
        // A refusal speaks on the error stream only, so a caller reading standard output gets no
        // partial result.
        EXPECT_EQ(read_file(dir / "out.txt"), "");
        EXPECT_EQ(files(), before);
    }
}

TEST_F(ImportTest, ARemovedNumberIsKeptInAListThatIsReadAgain) {
    // One song, one valid removal marker, and one marker whose number is a string.
    const my_songs::List list = my_songs::parse_list(
        R"([{"hash":"a","Nameid":"my_a","title":"A","song":1000},{"song":1001,"removed":true},)"
        R"({"song":"1002","removed":true}])");
    EXPECT_EQ(list.entries.size(), 1u);
    EXPECT_EQ(list.removed, (std::vector<int>{1001}));
    EXPECT_FALSE(list.complete) << "a marker of the wrong form is an entry that cannot be read";
    // The malformed marker still counts towards numbering: 1002 is taken, so 1003 is next.
    EXPECT_EQ(list.next_song, 1003);
    const my_songs::List again = my_songs::parse_list(my_songs::list_text(list.entries, list.removed));
    EXPECT_TRUE(again.complete);
    EXPECT_EQ(again.removed, list.removed);
    // Only the entry and the valid marker 1001 were written back, so the malformed 1002 no longer
    // counts and the next number is 1001 + 1.
    EXPECT_EQ(again.next_song, 1002);
}

}  // namespace
