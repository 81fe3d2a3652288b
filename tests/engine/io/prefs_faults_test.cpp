// The prefs store under faults: killed mid-save, a full disk, files and folders it may not read, values of
// the wrong type. In every case the value the player had stays readable.
#include "engine/io/prefs.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "test_files.h"

namespace {

using test_files::LogCapture;
using test_files::read_file;
using test_files::ScratchDir;
using test_files::write_file;

// A record of `size` bytes that says which generation wrote it.
std::string generation_text(int generation, std::size_t size) {
    std::string text = "generation " + std::to_string(generation) + " ";
    // The rest is filled with a letter chosen by the generation, m for 12, so a mix of two
    // neighbouring records matches neither.
    text.resize(size, static_cast<char>('a' + generation % 26));
    return text;
}

// Skips the 11 characters of the opening word and space, then atoi stops at the space after the
// number: "generation 12 mmm" gives 12. The text must begin that way.
int generation_of(const std::string& text) { return std::atoi(text.c_str() + std::string("generation ").size()); }

TEST(PrefsFaults, KilledWhileSavingLeavesTheLastGoodRecordReadable) {
    ScratchDir dir;
    {
        // This store is closed at the end of the block, before the first fork, so no child
        // inherits it open.
        engine::Prefs first(dir.path());
        first.set_string("dataconfig", generation_text(0, 200000));
        ASSERT_TRUE(first.save());
    }
    int last_seen = 0;
    // Each child saves new generations as fast as it can and is killed at a different moment of a write.
    for (int round = 0; round < 24; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            engine::Prefs store(dir.path());
            // Goes on from the generation found on disk. The loop has no exit of its own, so the
            // child does not run on into the parent's checks below.
            for (int g = generation_of(store.get_string("dataconfig")) + 1;; ++g) {
                // Sizes go from 200000 to 206000 bytes and then drop back, so every seventh step
                // writes a shorter record after a longer one, and a tail left over from the longer
                // one would show.
                store.set_string("dataconfig", generation_text(g, 200000 + static_cast<std::size_t>(g % 7) * 1000));
                store.save();
            }
        }
        if (round == 0) {
            // The first child is left to finish one save however slow the disk is, so the later rounds
            // have a newer record to lose.
            for (int i = 0; i < 10000 && generation_of(engine::Prefs(dir.path()).get_string("dataconfig")) == 0; ++i) {
                // The wait is bounded: 10000 turns of 1 ms, some ten seconds plus the time the
                // reads take.
                const timespec poll{0, 1'000'000L};
                ::nanosleep(&poll, nullptr);
            }
        }
        // From 2 ms in round 0 to 31.9 ms in round 23.
        const timespec pause{0, 2'000'000L + round * 1'300'000L};
        ::nanosleep(&pause, nullptr);
        ::kill(child, SIGKILL);
        // Waiting for the child to end means no writer is left when the folder is read again.
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));

        LogCapture log;
        // Opening must log no error, whatever the killed child left behind in the folder.
        engine::Prefs reread(dir.path());
        EXPECT_TRUE(log.errors.empty()) << log.errors.front();
        const std::string text = reread.get_string("dataconfig");
        const int generation = generation_of(text);
        // Equal is allowed, since a child may be killed before its first save is complete.
        EXPECT_GE(generation, last_seen) << "a save never goes back to an older record";
        // The head names the generation and the whole text is rebuilt from it, so a tail with
        // another generation's letter fails.
        EXPECT_EQ(text, generation_text(generation, text.size())) << "whole, never half of two";
        last_seen = generation;
    }
    EXPECT_GT(last_seen, 0) << "the children did save";
}

// Runs `body` in a child process (for limits and identities the test itself must not take on); the test
// fails unless the child exits 0.
template <class Body>
void in_child(Body body) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        engine::log::set_echo(false);
        // The exit code is all that comes back: a failed EXPECT in the child would stay in the
        // child's memory, so bodies return a bool. _Exit skips the exit handlers the child
        // inherited from the test program.
        std::_Exit(body() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child ended by a signal has no exit code, so this is asked before the code is read.
    ASSERT_TRUE(WIFEXITED(status)) << "the child died";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a check in the child failed";
}

TEST(PrefsFaults, AFullDiskFailsTheSaveAndKeepsThePreviousFile) {
    ScratchDir dir;
    {
        engine::Prefs store(dir.path());
        store.set_string("dataconfig", "18 diamonds");
        ASSERT_TRUE(store.save());
    }
    const std::string before = read_file(dir / "prefs.json");
    in_child([&] {
        // The file-size limit makes the write stop short, as a full disk does.
        std::signal(SIGXFSZ, SIG_IGN);
        // 100000 bytes cannot fit under 4096. With SIGXFSZ ignored the write returns an error
        // instead of ending the process. The hard limit is lowered too, which an ordinary process
        // cannot undo, hence the child.
        const rlimit limit{4096, 4096};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return false;
        LogCapture log;
        engine::Prefs store(dir.path());
        store.set_string("dataconfig", std::string(100000, 'x'));
        // The change must still count as unsaved, so that a later save can try again. The result
        // is worked out before the store closes, so anything logged on closing does not count.
        return !store.save() && log.errors.size() == 1 && store.has_unsaved_changes();
    });
    EXPECT_EQ(read_file(dir / "prefs.json"), before);
    EXPECT_FALSE(std::filesystem::exists(dir / "prefs.json.tmp"));
}

TEST(PrefsFaults, TheSameFailedSaveIsReportedOnce) {
    ScratchDir dir;
    LogCapture log;
    engine::Prefs store(dir.path());
    // A folder under the temporary file's name blocks the save, because it cannot be opened for
    // writing.
    std::filesystem::create_directory(dir / "prefs.json.tmp");
    store.set_string("dataconfig", "new");
    EXPECT_FALSE(store.save());
    EXPECT_FALSE(store.save());
    EXPECT_EQ(log.errors.size(), 1u);
    // With the way clear, the same store saves the value it kept; two failures have not shut it
    // down.
    std::filesystem::remove(dir / "prefs.json.tmp");
    EXPECT_TRUE(store.save());
}

// Root reads everything: the child gives up root for "nobody" before it opens the store.
bool become_nobody() { return ::setgid(65534) == 0 && ::setuid(65534) == 0; }

TEST(PrefsFaults, AFileOrFolderThatMayNotBeReadIsLeftAloneAndNothingIsSaved) {
    struct Case {
        const char* name;
        mode_t folder_mode;
        mode_t file_mode;
        const char* error_part;
    };
    // The modes are meant for a user who does not own the files. 0600 shuts others out of the
    // file; 0700 shuts them out of the folder, even though the file in it is 0666.
    const Case cases[] = {
        {"unreadable prefs file", 0777, 0600, "cannot be read (Permission denied)"},
        {"unsearchable data folder", 0700, 0666, "cannot look for"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir scratch;
        // A folder inside the scratch one, so its mode can be varied while the scratch folder
        // above is set to 0755 and the path leading here stays open.
        const auto dir = scratch / "data";
        std::filesystem::create_directory(dir);
        write_file(dir / "prefs.json", R"({"dataconfig":"18 diamonds"})");
        ::chmod(scratch.path().c_str(), 0755);
        ::chmod(dir.c_str(), c.folder_mode);
        ::chmod((dir / "prefs.json").c_str(), c.file_mode);
        const std::string part = c.error_part;
        in_child([&] {
            // Done in the child because a process that has given up root this way cannot take it
            // back.
            if (getuid() == 0 && !become_nobody()) return false;
            LogCapture log;
            engine::Prefs store(dir);
            const bool reported = log.errors.size() == 1 && log.errors[0].find(part) != std::string::npos &&
                                  log.errors[0].find("prefs.json") != std::string::npos;
            // A program that finds no record may write a fresh one. The store must not let that
            // replace a file it could not read, so the save has to fail.
            store.set_string("dataconfig", "a first-run record");
            return reported && !store.has_key("notification_data") && !store.save();
        });
        EXPECT_EQ(read_file(dir / "prefs.json"), R"({"dataconfig":"18 diamonds"})");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1) << "nothing moved aside or added";
    }
}

TEST(PrefsFaults, AReadOnlyDataFolderFailsTheSaveAndKeepsThePreviousFile) {
    ScratchDir scratch;
    const auto dir = scratch / "data";
    std::filesystem::create_directory(dir);
    write_file(dir / "prefs.json", R"({"dataconfig":"18 diamonds"})");
    ::chmod(scratch.path().c_str(), 0755);
    ::chmod(dir.c_str(), 0555);
    ::chmod((dir / "prefs.json").c_str(), 0644);
    // With the folder at 0555 and the file at 0644 the child can read the record but cannot create
    // or rename anything beside it.
    in_child([&] {
        if (getuid() == 0 && !become_nobody()) return false;
        LogCapture log;
        engine::Prefs store(dir);
        // The read has to succeed first: this case is about a store that loads well and fails only
        // when it writes.
        if (store.get_string("dataconfig") != "18 diamonds") return false;
        store.set_string("dataconfig", "20 diamonds");
        return !store.save() && log.errors.size() == 1 &&
               log.errors[0].find("Permission denied") != std::string::npos && store.has_unsaved_changes();
    });
    EXPECT_EQ(read_file(dir / "prefs.json"), R"({"dataconfig":"18 diamonds"})");
}

TEST(PrefsFaults, AValueOfAnotherJsonTypeIsKeptAsItsText) {
    ScratchDir dir;
    LogCapture log;
    write_file(dir / "prefs.json", R"({"dataconfig":{"diamond":18},"count":3,"name":"x"})");
    engine::Prefs store(dir.path());
    // A value that is not a string is given back as JSON text, so the number 3 becomes "3" as
    // well, and the mark tells such a value from a real string.
    EXPECT_EQ(store.get_string("dataconfig"), R"({"diamond":18})");
    EXPECT_TRUE(store.was_not_a_string("dataconfig"));
    EXPECT_EQ(store.get_string("count"), "3");
    EXPECT_FALSE(store.was_not_a_string("name"));
    // Nothing is lost by the conversion, so it is not logged as an error.
    EXPECT_EQ(log.errors.size(), 0u);
    // Setting a string clears the mark, even when its text looks like an object.
    store.set_string("dataconfig", "{}");
    EXPECT_FALSE(store.was_not_a_string("dataconfig"));
}

}  // namespace

namespace {

// A depth of 2 gives [[]]; the innermost pair is empty and counts as a level.
std::string nested_arrays(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// A depth of 2 gives {"a":{"a":1}}; the 1 adds no level.
std::string nested_objects(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += R"({"a":)";
    text += "1";
    text += std::string(depth, '}');
    return text;
}

TEST(PrefsFaults, AValueNestedTooDeepOrAKeyGivenTwiceIsLeftOutAndTheRestIsRead) {
    struct Case {
        const char* name;
        std::string content;
        const char* refused;  // the key left out
        const char* why;
    };
    // The file's own object counts as a level, so nested_arrays(64) inside it makes 65 and is
    // refused. The bad value stands after the record in some cases and before it in another,
    // because reading must carry on past it.
    const Case cases[] = {
        {"arrays 50 000 deep", R"({"dataconfig":"555 diamonds","extra":)" + nested_arrays(50000) + "}", "extra",
         "nests deeper than 64 levels"},
        {"objects 50 000 deep before the record",
         R"({"extra":)" + nested_objects(50000) + R"(,"dataconfig":"555 diamonds"})", "extra", "nests deeper"},
        {"one level too deep", R"({"dataconfig":"555 diamonds","extra":)" + nested_arrays(64) + "}", "extra",
         "nests deeper"},
        {"a key twice inside a value", R"({"dataconfig":"555 diamonds","extra":{"k":1,"k":2}})", "extra",
         "holds the key \"k\" twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        LogCapture log;
        write_file(dir / "prefs.json", c.content);

        {
            engine::Prefs store(dir.path());
            EXPECT_FALSE(store.has_key(c.refused));
            const std::string kept_key = std::string(c.refused) == "dataconfig" ? "mysongs" : "dataconfig";
            EXPECT_TRUE(store.has_key(kept_key));
            if (kept_key == "dataconfig") {
                EXPECT_EQ(store.get_string("dataconfig"), "555 diamonds");
            }
            ASSERT_EQ(log.errors.size(), 1u);
            // The message has to give the quoted key directly followed by the reason.
            EXPECT_NE(log.errors[0].find(std::string("\"") + c.refused + "\" " + c.why), std::string::npos)
                << log.errors[0];
            EXPECT_NE(log.errors[0].find("prefs.json.corrupt-1"), std::string::npos) << log.errors[0];
            // The copy is the file exactly as found, so the value left out can still be recovered
            // from it.
            EXPECT_EQ(read_file(dir / "prefs.json.corrupt-1"), c.content);
            EXPECT_EQ(read_file(dir / "prefs.json"), c.content);  // until the next save
        }
        // The store wrote itself without the value on closing; the next start reads it with no word.
        log.errors.clear();
        engine::Prefs again(dir.path());
        EXPECT_FALSE(again.has_key(c.refused));
        EXPECT_TRUE(log.errors.empty());
        // A second copy would mean that the rewritten file was found at fault again.
        EXPECT_FALSE(std::filesystem::exists(dir / "prefs.json.corrupt-2"));
    }
}

// The game never writes a key twice; a later copy came from elsewhere, and the player's record is the first.
TEST(PrefsFaults, AKeyGivenAgainKeepsItsFirstCopyAndTheFileIsKeptAside) {
    struct Case {
        const char* name;
        std::string content;
        const char* key;
        const char* first;  // the value read
    };
    const Case cases[] = {
        {"the record given twice", R"({"dataconfig":"555 diamonds","mysongs":"{}","dataconfig":"14 diamonds"})",
         "dataconfig", "555 diamonds"},
        {"a key three times", R"({"extra":"a","dataconfig":"555 diamonds","extra":[1],"extra":"c"})", "extra", "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        LogCapture log;
        write_file(dir / "prefs.json", c.content);
        {
            engine::Prefs store(dir.path());
            EXPECT_EQ(store.get_string(c.key), c.first);
            // One error per key, even for the key that stands three times.
            ASSERT_EQ(log.errors.size(), 1u);
            EXPECT_NE(log.errors[0].find(std::string("\"") + c.key + "\" appears twice"), std::string::npos)
                << log.errors[0];
            EXPECT_EQ(read_file(dir / "prefs.json.corrupt-1"), c.content);
        }
        log.errors.clear();
        // Closing the first store rewrote the file with a single copy of the key, so this start
        // reads the same value and has nothing to report.
        engine::Prefs again(dir.path());
        EXPECT_EQ(again.get_string(c.key), c.first);
        EXPECT_TRUE(log.errors.empty());
    }
}

TEST(PrefsFaults, AValueNestedToTheLimitIsKeptAsItsText) {
    ScratchDir dir;
    LogCapture log;
    // The outer object and 63 arrays make 64 levels, the most that is read.
    write_file(dir / "prefs.json", R"({"extra":)" + nested_arrays(63) + "}");
    engine::Prefs store(dir.path());
    EXPECT_EQ(store.get_string("extra"), nested_arrays(63));
    EXPECT_TRUE(log.errors.empty());
}

}  // namespace
