// The prefs store: values survive a restart, a failed save keeps the old file, a corrupt file is kept aside.
#include "engine/io/prefs.h"

#include <gtest/gtest.h>

#include "test_files.h"

namespace {

using test_files::LogCapture;
using test_files::read_file;
using test_files::ScratchDir;
using test_files::write_file;

// Runs the string store against real folders: values go in through one Prefs, and are then checked
// either as the raw text of prefs.json or through a second Prefs opened on the same folder, which
// knows only what reached the disk. Each test declares its ScratchDir before the store, so the
// folder outlives a store that still writes while closing. Failures are staged with files and
// folders placed by hand, and LogCapture counts the error lines they cause. The last test covers
// the process-wide current store instead.
TEST(Prefs, ValuesSurviveARestartAsOneJsonObjectOfStrings) {
    ScratchDir dir;
    const std::string record = R"({"diamond":12,"dataSong":[{"unlock":true}]})";
    {
        engine::Prefs store(dir.path());
        store.set_string("dataconfig", record);
        // An empty string is a stored value, not a missing key: after the restart has_key must be
        // true and the fallback must not be used.
        store.set_string("notification_data", "");
        store.set_string("name", "Tumbleroo \xE2\x99\xAA");
        store.set_string("doomed", "x");
        store.delete_key("doomed");
        ASSERT_TRUE(store.save());
        EXPECT_FALSE(store.has_unsaved_changes());
    }
    // Pins the exact bytes: keys come out sorted although name was set last, quotes inside a value
    // are escaped, and the note sign stays raw UTF-8. The literal is in pieces because a raw
    // string would not turn \xE2 into a byte.
    EXPECT_EQ(read_file(dir / "prefs.json"),
              R"({"dataconfig":"{\"diamond\":12,\"dataSong\":[{\"unlock\":true}]}","name":"Tumbleroo )"
              "\xE2\x99\xAA"
              R"(","notification_data":""})");

    engine::Prefs reopened(dir.path());
    EXPECT_EQ(reopened.get_string("dataconfig"), record);
    EXPECT_TRUE(reopened.has_key("notification_data"));
    EXPECT_EQ(reopened.get_string("notification_data", "fallback"), "");
    EXPECT_EQ(reopened.get_string("name"), "Tumbleroo \xE2\x99\xAA");
    EXPECT_FALSE(reopened.has_key("doomed"));
    EXPECT_EQ(reopened.get_string("doomed", "fallback"), "fallback");
}

// No save() is called: the temporary store dies at the end of its statement, and its destructor
// has to do the writing.
TEST(Prefs, UnsavedChangesAreWrittenWhenTheStoreCloses) {
    ScratchDir dir;
    { engine::Prefs(dir.path()).set_string("dataconfig", "{}"); }
    EXPECT_EQ(engine::Prefs(dir.path()).get_string("dataconfig"), "{}");
}

TEST(Prefs, FailedSaveKeepsThePreviousFileAndRetriesLater) {
    ScratchDir dir;
    LogCapture log;
    engine::Prefs store(dir.path());
    store.set_string("dataconfig", "old");
    ASSERT_TRUE(store.save());
    const std::string before = read_file(dir / "prefs.json");

    // A folder where the temporary file must go makes the write fail even for root.
    std::filesystem::create_directory(dir / "prefs.json.tmp");
    store.set_string("dataconfig", "new");
    EXPECT_FALSE(store.save());
    // The flag must outlast a failed save, since it marks that memory ("new") and disk ("old")
    // still differ.
    EXPECT_TRUE(store.has_unsaved_changes());
    EXPECT_EQ(read_file(dir / "prefs.json"), before);
    EXPECT_EQ(engine::Prefs(dir.path()).get_string("dataconfig"), "old");
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_NE(log.errors[0].find("prefs.json"), std::string::npos) << log.errors[0];

    // With the obstacle gone, save() is called again without setting the value anew, so the store
    // must have kept "new" itself.
    std::filesystem::remove(dir / "prefs.json.tmp");
    EXPECT_TRUE(store.save());
    EXPECT_EQ(engine::Prefs(dir.path()).get_string("dataconfig"), "new");
}

TEST(Prefs, SaveReplacesTheFileWholeRatherThanRewritingItInPlace) {
    ScratchDir dir;
    engine::Prefs store(dir.path());
    store.set_string("dataconfig", "old");
    ASSERT_TRUE(store.save());
    // A second name for the old file: written in place, it would change too; replaced, it keeps the old text.
    std::filesystem::create_hard_link(dir / "prefs.json", dir / "before.json");
    const std::string before = read_file(dir / "before.json");
    // A stale temporary file must neither block the save nor leak into the result, and none may
    // remain afterwards.
    write_file(dir / "prefs.json.tmp", "left over from a crash");

    store.set_string("dataconfig", "new");
    ASSERT_TRUE(store.save());

    EXPECT_EQ(read_file(dir / "before.json"), before);
    EXPECT_EQ(engine::Prefs(dir.path()).get_string("dataconfig"), "new");
    EXPECT_FALSE(std::filesystem::exists(dir / "prefs.json.tmp"));
}

TEST(Prefs, UnreadableFileIsMovedAsideAndKeptWhileTheStoreStartsEmpty) {
    struct Case {
        const char* name;
        const char* content;
    };
    // The third case is valid JSON but an array, so parsing alone is not enough: the top level
    // must be an object.
    const Case cases[] = {
        {"cut off mid-object", R"({"dataconfig":"{\"diam)"},
        {"empty file", ""},
        {"not an object", R"(["dataconfig"])"},
        {"binary junk", "\x89PNG\r\n\x1a\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        LogCapture log;
        // Number 1 is taken beforehand, so the new casualty has to go to number 2 instead of
        // overwriting the older one.
        write_file(dir / "prefs.json.corrupt-1", "an older casualty");
        write_file(dir / "prefs.json", c.content);

        engine::Prefs store(dir.path());
        EXPECT_FALSE(store.has_key("dataconfig"));
        EXPECT_EQ(read_file(dir / "prefs.json.corrupt-1"), "an older casualty");
        EXPECT_EQ(read_file(dir / "prefs.json.corrupt-2"), c.content);
        EXPECT_FALSE(std::filesystem::exists(dir / "prefs.json"));
        ASSERT_EQ(log.errors.size(), 1u);
        EXPECT_NE(log.errors[0].find("prefs.json.corrupt-2"), std::string::npos) << log.errors[0];

        store.set_string("dataconfig", "fresh");
        ASSERT_TRUE(store.save());
        EXPECT_EQ(engine::Prefs(dir.path()).get_string("dataconfig"), "fresh");
        EXPECT_EQ(read_file(dir / "prefs.json.corrupt-2"), c.content);
    }
}

TEST(Prefs, MissingDataFolderIsCreatedOnSave) {
    ScratchDir dir;
    // Two levels are missing, nested and data, so creating just the last one would not do.
    engine::Prefs store(dir / "nested" / "data");
    store.set_string("k", "v");
    ASSERT_TRUE(store.save());
    EXPECT_EQ(engine::Prefs(dir / "nested" / "data").get_string("k"), "v");
}

TEST(Prefs, CurrentStoreIsTheOneSetAndAScopeGivesBackThePreviousOne) {
    ScratchDir dir;
    engine::Prefs app_store(dir.path());
    engine::set_prefs(&app_store);
    {
        engine::Prefs test_store;
        // Declared after test_store, so it is destroyed first and the previous store is current
        // again before test_store goes away.
        engine::ScopedPrefs scope(test_store);
        engine::prefs().set_string("dataconfig", "in the scope");
        EXPECT_EQ(test_store.get_string("dataconfig"), "in the scope");
    }
    engine::prefs().set_string("dataconfig", "via accessor");
    // app_store lives on this test's stack; leaving it set would give later callers a dangling
    // pointer.
    engine::set_prefs(nullptr);
    EXPECT_EQ(app_store.get_string("dataconfig"), "via accessor");
}

}  // namespace
