// Imports against hostile files and folders: tags and names that are too long or hold control characters, lists
// that cannot be read whole, two imports at once, imports killed midway, a full disk, songs too long to decode.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/my_songs.h"
#include "data/song_import.h"
#include "engine/io/plain_text.h"
#include "engine/io/prefs.h"
#include "engine/platform/paths.h"
#include "import_support.h"

namespace {

using import_test::ImportTest;
using import_test::k_eval;
using import_test::tagged_copy;
namespace fs = std::filesystem;

using import_test::exit_code;
using import_test::k_program;
using import_test::read_file;
using import_test::start;
using import_test::write_file;

// Each case runs a real import in an emptied folder and reads title and artist back from the saved
// list, so what is checked is what later runs will load, not just what the import reports.
TEST_F(ImportTest, TitlesAndArtistsLoseTheirControlsAndAreCutToTwoHundredCharacters) {
    const std::string million(1'000'000, 'x');
    // `title` and `artist` stand for the command line's values: no value means the option was not
    // given, while an empty string means it was given with nothing in it. Both fall back to the
    // tag.
    struct Case {
        const char* name;
        std::string tag_title, tag_artist;
        std::optional<std::string> title, artist;
        std::string file;
        std::string expected_title, expected_artist;
    };
    // The title is cleaned before its emptiness is judged: "\n\t" cleans to nothing, so the tag is
    // tried, "\x1b\x07" cleans to nothing too, and the file's stem gives "River[0m". The artist
    // has no such last resort and stays empty. In the last case 199 a's and two é make 201
    // characters in 203 bytes; the cut keeps 200 characters, which are 201 bytes. A cut at 200
    // bytes would split the first é.
    const Case cases[] = {
        {"a million characters", million, million, {}, {}, "a.mp3", std::string(200, 'x'), std::string(200, 'x')},
        {"screen clear, bell, backspace, newline", "\x1b[2JLotus\x07\x08\nRain", "Thu\rHa", {}, {}, "b.mp3",
         "[2JLotusRain", "ThuHa"},
        {"an empty --title falls back to the tag", "Tagged", "Band", "", "", "c.mp3", "Tagged", "Band"},
        {"only controls fall back to the file name", "\x1b\x07", "", "\n\t", {}, "River\x1b[0m.mp3", "River[0m", ""},
        {"the command line is cleaned too", "Tagged", "", std::string(300, 'y') + "\x1b", "\x07Me", "d.mp3",
         std::string(200, 'y'), "Me"},
        {"cut between characters", "", "", std::string(199, 'a') + "\xc3\xa9\xc3\xa9", {}, "e.mp3",
         std::string(199, 'a') + "\xc3\xa9", ""},
    };
    // Taken in step with `cases`, so a new case needs a new name here. ballad70 can come twice
    // because the folder is wiped in between; otherwise its second import would meet its first.
    const char* sources[] = {"ballad70", "folk84", "edm128", "pop150", "dnb180", "ballad70"};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the songs of earlier cases would still be listed, and the size of 1 and
        // `list[0]` below would not hold.
        fs::remove_all(dir);
        const fs::path file =
            tagged_copy(k_eval / (std::string(sources[n++]) + ".mp3"), dir / "in" / c.file, c.tag_title, c.tag_artist);
        const song_import::Result r = song_import::import_file({file, c.title, c.artist}, songs());
        ASSERT_EQ(r.outcome, song_import::Outcome::Imported) << r.message;
        const auto list = my_songs::read_list(songs());
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].title, c.expected_title);
        EXPECT_EQ(list[0].artist, c.expected_artist);
        // The message may quote the title or the file name, so it has to be as free of escapes as
        // the list.
        EXPECT_EQ(r.message.find('\x1b'), std::string::npos) << r.message;
    }
}

// Runs the program as a process of its own, since both of its output streams are under test and
// not just the import's result.
TEST_F(ImportTest, WhatTheProgramPrintsHoldsNoControlCharacters) {
    // A file name and an ID3v1 title that would clear the terminal.
    std::string bytes = read_file(k_eval / "folk84.mp3");
    // An ID3v1 tag is the last 128 bytes of a file: "TAG", then a title field of 30 bytes, the
    // unused rest zero.
    std::string tag(128, '\0');
    tag.replace(0, 3, "TAG");
    const std::string title = "\x1b[2J\x07Title!";
    // Replaces as many bytes as it puts in (11), which keeps the tag at 128 bytes; at another
    // length it would no longer be found at its place before the end of the file.
    tag.replace(3, title.size(), title);
    const fs::path file = dir / "in" / "\x1b[31mred\x07.mp3";
    write_file(file, bytes + tag);
    const pid_t pid =
        start({"--import", file.string(), "--data-dir", dir.string()}, dir / "out.txt", dir / "err.txt");
    ASSERT_EQ(exit_code(pid), 0) << read_file(dir / "err.txt");
    for (const char* name : {"out.txt", "err.txt"}) {
        SCOPED_TRACE(name);
        const std::string text = read_file(dir / name);
        // The cast matters where char is signed: the bytes of a UTF-8 character are 0x80 and up,
        // and would compare as negative numbers. Newline is the one control let through; a tab or
        // a carriage return fails.
        for (char c : text) EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << text;
    }
    const std::string err = read_file(dir / "err.txt");
    // The two kinds of text are treated differently: a file name keeps its controls spelt out as
    // \x1b, so that the file can still be told, while a title simply loses them.
    EXPECT_NE(err.find("\\x1b[31mred\\x07.mp3"), std::string::npos) << err;
    // Parses the whole of stdout, so anything printed besides the one JSON value makes this throw.
    const auto line = nlohmann::json::parse(read_file(dir / "out.txt"));
    EXPECT_EQ(line["title"], "[2JTitle!");
}

// A list that cannot be read whole: what can be read is kept, the file is kept aside before it is rewritten,
// and no song's number changes.
TEST_F(ImportTest, AListReadInPartKeepsItsSongsTheirNumbersAndACopyOfItself) {
    struct Case {
        const char* name;
        std::string list;
        std::vector<int> kept;  // the numbers read
        int next;               // the number of the next import
    };
    const std::string a = R"({"hash":"a","Nameid":"song_a","title":"A","beats":10})";
    const std::string c = R"({"hash":"c","Nameid":"song_c","title":"C","beats":12})";
    // An entry without a stored number gets 1000 plus its place in the file, and an unreadable
    // entry still uses up its place: with b spoilt, a is 1000, c stays 1002 and the next import is
    // 1003. Stored numbers win over places, so after 1005 comes 1006. Of two entries with the same
    // number the first keeps it. A number that fits no int spoils its entry, so three such entries
    // after a leave the next import at 1004.
    const Case cases[] = {
        {"a value of the wrong type", "[" + a + R"(,{"hash":"b","Nameid":"song_b","beats":"many"},)" + c + "]",
         {1000, 1002}, 1003},
        {"a name outside the folder", "[" + a + R"(,{"hash":"b","Nameid":"../b","beats":3},)" + c + "]",
         {1000, 1002}, 1003},
        {"the last one unreadable", "[" + a + "," + c + R"(,{"hash":"d","Nameid":7})" + "]", {1000, 1001}, 1003},
        {"numbers stored", R"([{"hash":"a","Nameid":"song_a","song":1005},{"hash":"x","song":"x"}])", {1005}, 1006},
        {"a number given twice", R"([{"hash":"a","Nameid":"a","song":1001},{"hash":"b","Nameid":"b","song":1001}])",
         {1001}, 1002},
        {"numbers that are no int", "[" + a + R"(,{"hash":"b","Nameid":"b","song":1e39},{"hash":"c","Nameid":"c",)" +
                                        R"("beats":2.5},{"hash":"d","Nameid":"d","song":99999999999})" + "]",
         {1000}, 1004},
        {"not JSON at all", "[{\"hash\":", {}, 1000},
        {"not a list", R"({"hash":"a"})", {}, 1000},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Also clears the copies kept aside by earlier cases, so that this case's copy gets the
        // suffix 1.
        fs::remove_all(dir);
        write_file(songs() / my_songs::k_list_file, k.list);
        // A partly readable list is no exception to the caller: the good entries come back
        // together with `complete` false and the reason in `problem`.
        const my_songs::List read = my_songs::read_list_file(songs());
        std::vector<int> numbers;
        for (const auto& e : read.entries) numbers.push_back(e.song);
        EXPECT_EQ(numbers, k.kept);
        EXPECT_FALSE(read.complete);
        EXPECT_FALSE(read.problem.empty());

        const song_import::Result r = import(k_eval / "ballad70.mp3");
        ASSERT_EQ(r.outcome, song_import::Outcome::Imported) << r.message;
        EXPECT_EQ(r.song, k.next);
        // The copy must equal the original byte for byte, since the rewritten list drops the
        // entries that could not be read.
        EXPECT_EQ(read_file(songs() / (std::string(my_songs::k_list_file) + ".corrupt-1")), k.list);
        // Reads the rewritten list: the kept songs have their old numbers, and the new one stands
        // last.
        numbers.clear();
        for (const auto& e : my_songs::read_list(songs())) numbers.push_back(e.song);
        std::vector<int> expected = k.kept;
        expected.push_back(k.next);
        EXPECT_EQ(numbers, expected);
    }
}

// Unlike a damaged list, which is copied aside and rewritten, a list whose bytes cannot be had at
// all stops the import, and the song's files must not be left in the folder either.
TEST_F(ImportTest, AListThatCannotBeReadIsNeverRewritten) {
    fs::create_directories(songs() / my_songs::k_list_file);  // a folder where the list should be
    const song_import::Result r = import(k_eval / "ballad70.mp3");
    EXPECT_EQ(r.outcome, song_import::Outcome::Refused);
    EXPECT_NE(r.message.find("a folder, not a file"), std::string::npos) << r.message;
    EXPECT_TRUE(fs::is_directory(songs() / my_songs::k_list_file));
    EXPECT_EQ(files(), (std::vector<fs::path>{my_songs::k_list_file}));
}

TEST_F(ImportTest, ASongLeftOutOfTheListDoesNotRenumberTheOthers) {
    ASSERT_EQ(import(k_eval / "ballad70.mp3").outcome, song_import::Outcome::Imported);
    ASSERT_EQ(import(k_eval / "folk84.mp3").outcome, song_import::Outcome::Imported);
    const song_import::Result third = import(k_eval / "edm128.mp3");
    ASSERT_EQ(third.song, 1002);
    // The first entry's name is spoilt by hand: it is left out, and song 1002 is still edm128.
    auto list = nlohmann::json::parse(read_file(songs() / my_songs::k_list_file));
    // A name that leads out of the songs folder makes the entry unreadable, so the list is now
    // read in part.
    list[0]["Nameid"] = "../x";
    // With the numbers gone from all three entries, they are numbered by place. edm128 has index 2
    // and so 1002; counting just the readable entries would make it 1001.
    list[0].erase("song");
    list[1].erase("song");  // as a list written before numbers were stored
    list[2].erase("song");
    write_file(songs() / my_songs::k_list_file, list.dump());
    // Played before the next import, while the list on disk is still the one spoilt above.
    const HeadlessRun run = play(1002);
    ASSERT_TRUE(run.reached_results) << run.stuck_reason;
    EXPECT_EQ(run.summary.nameid, third.nameid);
    EXPECT_EQ(import(k_eval / "edm128.mp3").song, 1002);  // already imported, under its number
}

// Whether the two processes really overlap is up to the scheduler, so the race is run three times,
// each from an empty folder.
TEST_F(ImportTest, TwoImportsAtOnceBothLandNumberedApart) {
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        fs::remove_all(dir);
        // The output files of both processes lie in this folder, which the line above has removed.
        fs::create_directories(dir);
        const pid_t first = start({"--import", (k_eval / "ballad70.mp3").string(), "--data-dir", dir.string()},
                                  dir / "out1.txt", dir / "err1.txt");
        // Started before the first is waited for; waiting in between would run the imports one
        // after the other and test nothing.
        const pid_t second = start({"--import", (k_eval / "folk84.mp3").string(), "--data-dir", dir.string()},
                                   dir / "out2.txt", dir / "err2.txt");
        EXPECT_EQ(exit_code(first), 0) << read_file(dir / "err1.txt");
        EXPECT_EQ(exit_code(second), 0) << read_file(dir / "err2.txt");
        const int a = nlohmann::json::parse(read_file(dir / "out1.txt"))["song"];
        const int b = nlohmann::json::parse(read_file(dir / "out2.txt"))["song"];
        // Either process may come first, so a set is compared; if both got the same number it
        // would shrink to one member and fail.
        EXPECT_EQ((std::set<int>{a, b}), (std::set<int>{1000, 1001}));
        const auto list = my_songs::read_list(songs());
        ASSERT_EQ(list.size(), 2u);
        // A list entry must have its audio beside it, whichever process wrote the list last.
        for (const auto& e : list) EXPECT_TRUE(fs::exists(songs() / (e.Nameid + ".mp3"))) << e.Nameid;
    }
}

TEST_F(ImportTest, LeftoversOfAKilledImportAreRemovedWhenNoImportRuns) {
    const std::vector<std::string> leftovers = {".my_0123.mp3.importing", ".my_0123.txt.importing",
                                                "mysongs.json.4242.tmp"};
    // Names close to the leftovers that must survive: a finished song, though no list names it, a
    // file of the player's own, and a damaged list kept aside.
    const std::vector<std::string> kept = {"my_0123.mp3", "notes.txt", "mysongs.json.corrupt-1"};
    auto lay_out = [&] {
        for (const auto& name : leftovers) write_file(songs() / name, "partial");
        for (const auto& name : kept) write_file(songs() / name, "keep");
    };
    auto present = [&](const std::vector<std::string>& names) {
        int n = 0;
        for (const auto& name : names) n += fs::exists(songs() / name);
        return n;
    };
    struct Case {
        const char* name;
        std::function<void()> act;
        bool removed;
    };
    const Case cases[] = {
        {"at an import", [&] { import(k_eval / "ballad70.mp3"); }, true},
        {"at the start of the game", [&] { engine::Prefs store(dir); my_songs::load(store); }, true},
        {"not while an import runs",
         [&] {
             // Holds the list's lock as a running import would. Declared before `store`, it is
             // released after it, so the whole load happens under the lock and has to leave the
             // partial files alone.
             const my_songs::ListLock running(songs());
             engine::Prefs store(dir);
             my_songs::load(store);
         },
         false},
    };
    // The data folder is a setting of the whole process. It is put back at the end, and the checks
    // in between are EXPECTs, which do not leave the test early and skip that.
    const fs::path data_dir = engine::data_dir();
    engine::set_data_dir(dir);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Laid out anew for each case, since the cases before have removed the leftovers.
        lay_out();
        c.act();
        EXPECT_EQ(present(leftovers), c.removed ? 0 : 3);
        EXPECT_EQ(present(kept), 3);
    }
    engine::set_data_dir(data_dir);
}

TEST_F(ImportTest, SongsSharingABrokenTagHeaderAreTwoSongs) {
    // A tag size of FF FF FF FF is no size at all: the hash covered nothing, and every such song was one.
    const std::string broken("ID3\x03\x00\x00\xff\xff\xff\xff", 10);
    // The header holds zero bytes, which is why `broken` is built with its length of 10; as a
    // plain C string it would end after 4.
    write_file(dir / "in" / "one.mp3", broken + read_file(k_eval / "ballad70.mp3"));
    write_file(dir / "in" / "two.mp3", broken + read_file(k_eval / "folk84.mp3"));
    const song_import::Result one = import(dir / "in" / "one.mp3");
    const song_import::Result two = import(dir / "in" / "two.mp3");
    ASSERT_EQ(one.outcome, song_import::Outcome::Imported) << one.message;
    EXPECT_EQ(two.outcome, song_import::Outcome::Imported) << two.message;
    EXPECT_NE(one.nameid, two.nameid);

    struct Case {
        const char* name;
        std::string bytes;
    };
    const std::string audio = read_file(k_eval / "edm128.mp3");
    // Sizes in an ID3v2 header are four bytes of 7 bits each. 7F 7F 7F 7F is thus well formed but
    // means 268,435,455 bytes, far past the end of the file, whereas FF has the eighth bit set.
    // The last two cases hold no audio at all, and even these must not hash like an empty input.
    const Case cases[] = {
        {"a tag bigger than the file", std::string("ID3\x03\x00\x00\x7f\x7f\x7f\x7f", 10) + audio},
        {"a size that is not four 7-bit bytes", broken + audio},
        {"only a tag header", broken},
        {"only an ID3v1 tag", "TAG" + std::string(125, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NE(song_import::audio_hash(c.bytes), song_import::audio_hash(""));
    }
    // A sound tag still leaves the hash of the audio alone, as before: songs imported earlier are known.
    EXPECT_EQ(song_import::audio_hash(read_file(tagged_copy(k_eval / "edm128.mp3", dir / "t.mp3", "T", "A"))),
              song_import::audio_hash(audio));
}

TEST_F(ImportTest, ErrorLinesSayWhy) {
    fs::create_directories(dir / "in" / "folder.mp3");
    write_file(dir / "in" / "plain.mp3", "x");
    struct Case {
        const char* name;
        fs::path file;
        const char* says;
    };
    // The path through a file fails in the system with another error than a missing name, yet must
    // read the same to the player. /dev/null exists and can be opened, so it has to be turned down
    // by its type.
    const Case cases[] = {
        {"a folder named like a song", dir / "in" / "folder.mp3", "a folder, not a file"},
        {"a path through a file", dir / "in" / "plain.mp3" / "x.mp3", "there is no such file"},
        {"a device", "/dev/null", "not a plain file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const song_import::Result r = import(c.file);
        EXPECT_EQ(r.outcome, song_import::Outcome::Refused);
        EXPECT_NE(r.message.find(c.says), std::string::npos) << r.message;
    }
}

// The real program on a data folder with no room left (a small tmpfs in a mount namespace of its own).
TEST_F(ImportTest, AFullDiskSaysSoAndAddsNothing) {
    fs::create_directories(dir / "data");
    const std::string data = (dir / "data").string();
    // The mount is seen just inside the namespace and goes with it, so the program's exit code and
    // the folder's contents are printed by the script itself. `$?` has to be read straight after
    // the program, before `ls` replaces it.
    const std::string script = "mount -t tmpfs -o size=64k none '" + data + "' || exit 99; '" + k_program +
                               "' --import '" + (k_eval / "ballad70.mp3").string() + "' --data-dir '" + data +
                               "'; echo exit=$?; ls -A '" + data + "/songs'";
    const pid_t pid = ::fork();
    // The outputs go to `dir`, outside the full disk. If `unshare` cannot be started, `_exit` ends
    // the child at once, without running the test program's own exit work a second time.
    if (pid == 0) {
        ::freopen((dir / "err.txt").c_str(), "w", stderr);
        ::freopen((dir / "out.txt").c_str(), "w", stdout);
        ::execlp("unshare", "unshare", "-rm", "sh", "-c", script.c_str(), nullptr);
        ::_exit(99);
    }
    // 99 stands for both a mount that was refused and an `unshare` that could not be started;
    // either way the machine cannot stage the full disk.
    if (exit_code(pid) == 99) GTEST_SKIP() << "no mount namespace here: " << read_file(dir / "err.txt");
    const std::string err = read_file(dir / "err.txt"), out = read_file(dir / "out.txt");
    EXPECT_NE(err.find("No space left on device"), std::string::npos) << err;
    EXPECT_NE(out.find("exit=1"), std::string::npos) << out;
    // `ls -A` lists dot names too, so a partial file such as .my_0123.mp3.importing would be found
    // here.
    EXPECT_EQ(out.find("my_"), std::string::npos) << out;  // nothing of the song stays, not even a part
}

// A song longer than the limit is turned down from its frame headers alone, before it is decoded.
TEST_F(ImportTest, ASongLongerThanTwentyMinutesIsTurnedDownBeforeDecoding) {
    // MP3 audio is a run of frames, so copies set end to end read as one longer song; the loop
    // stops at exactly 45 of them.
    const std::string audio = read_file(k_eval / "ballad70.mp3");
    std::string long_song;
    while (long_song.size() < 45 * audio.size()) long_song += audio;  // over 21 minutes
    write_file(dir / "in" / "long.mp3", long_song);
    bool decoded = false;
    // The third argument is the progress callback, used here as a tripwire: a single call would
    // show that decoding had begun.
    const song_import::Result r =
        song_import::import_file({dir / "in" / "long.mp3", {}, {}}, songs(), [&](double) { decoded = true; });
    EXPECT_EQ(r.outcome, song_import::Outcome::Refused);
    EXPECT_NE(r.message.find("up to 20 minutes"), std::string::npos) << r.message;
    EXPECT_FALSE(decoded);
    EXPECT_TRUE(files().empty());
}

}  // namespace
