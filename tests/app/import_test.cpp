// Importing the player's own MP3s through the real importer, then playing them through the whole app: every
// evaluation song is won in sync, progress is kept by the audio, and what cannot be played adds nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "app/headless_run.h"
#include "data/database.h"
#include "data/my_songs.h"
#include "data/song_import.h"
#include "engine/io/log.h"
#include "engine/io/prefs.h"
#include "import_support.h"

namespace {

using import_test::ImportTest;
using import_test::k_eval;
using import_test::tagged_copy;
namespace fs = std::filesystem;

// All songs go into the one folder that SetUp names for this test, so every import meets the list
// and files left by those before it. An ASSERT failure ends the whole loop, while an EXPECT
// failure lets the remaining songs run.
TEST_F(ImportTest, EveryEvaluationSongImportsAndIsWonInSync) {
    // If the manifest cannot be read, parse throws and the test fails instead of passing over no
    // songs.
    std::ifstream manifest(k_eval / "songs.json");
    int expected_song = my_songs::k_first_song;
    for (const auto& entry : nlohmann::json::parse(manifest)) {
        const std::string name = entry["name"];
        SCOPED_TRACE(name);
        const song_import::Result imported = import(k_eval / (name + ".mp3"));
        ASSERT_EQ(imported.outcome, song_import::Outcome::Imported) << imported.message;
        // Numbers run on without gaps from k_first_song in import order, so the counter moves once
        // per imported song.
        EXPECT_EQ(imported.song, expected_song++);
        EXPECT_EQ(imported.title, name);  // no tags: the file name

        // ordered_json keeps the keys as they were written. Plain json would sort them by name,
        // and the comparison below, which also checks their order, would fail.
        const auto line = nlohmann::ordered_json::parse(imported.json_line());
        std::vector<std::string> keys;
        for (const auto& [key, value] : line.items()) keys.push_back(key);
        EXPECT_EQ(keys, (std::vector<std::string>{"song", "nameid", "title", "beats", "tempo_bpm", "seconds"}));
        for (const char* ext : {".mp3", ".txt", ".beats.txt"})
            EXPECT_TRUE(fs::exists(songs() / (imported.nameid + ext))) << ext;

        const HeadlessRun run = play(imported.song);
        ASSERT_TRUE(run.reached_results) << run.stuck_reason;
        EXPECT_EQ(run.summary.result, "win");
        EXPECT_EQ(run.summary.nameid, imported.nameid);
        EXPECT_EQ(run.summary.landings, imported.beats);
        // The lower bound matters too: a negative value would otherwise pass the check below.
        EXPECT_GE(run.summary.max_sync_error_ms, 0.0);
        EXPECT_LE(run.summary.max_sync_error_ms, 20.0 + 1e-3);  // within one 1/50 s frame
    }
}

TEST_F(ImportTest, ProgressIsKeptByTheAudioAndTheStoredRecordKeepsItsForm) {
    const song_import::Result imported = import(k_eval / "edm128.mp3");
    ASSERT_EQ(imported.outcome, song_import::Outcome::Imported) << imported.message;
    ASSERT_TRUE(play(imported.song).reached_results);

    // Opened after play() has returned and on the folder it ran with, so it reads what that run
    // stored.
    engine::Prefs store(dir);
    // The catalogue's record is untouched by the imported song: same songs, lastSongPlay a catalogue index.
    const auto record = nlohmann::json::parse(store.get_string(database::k_record_key));
    EXPECT_EQ(record["lastSongPlay"], 0);
    for (const auto& song : record["dataSong"]) EXPECT_LT(song["id"].get<int>(), my_songs::k_first_song);
    // The imported song's progress sits under its own key, by the hash of its audio.
    const auto progress = nlohmann::json::parse(store.get_string(my_songs::k_progress_key));
    // The progress key is the nameid without its first three characters.
    const std::string hash = imported.nameid.substr(3);
    ASSERT_TRUE(progress.contains(hash)) << progress.dump();
    EXPECT_EQ(progress[hash]["star"], 3);
    // Each beat but one brings 5 points in a run without misses: 100 beats would give 495.
    EXPECT_EQ(progress[hash]["score"], 5 * (imported.beats - 1));

    // A second run reads it back: a worse run does not lower the best.
    AppOptions options;
    // play() has no way to set miss or decline, so the options are built here. data_dir must be
    // the same folder, or this run would not meet the first run's progress.
    options.headless = options.autoplay = true;
    options.song = imported.song;
    options.miss = 3;
    options.decline = true;
    options.data_dir = dir.string();
    options.java = JavaChoice::Simulated;
    ASSERT_TRUE(run_autoplay_headless(options).reached_results);
    // A fresh Prefs, so the check does not depend on whether `store`, opened before the second
    // run, would notice later writes.
    engine::Prefs again(dir);
    const auto kept = nlohmann::json::parse(again.get_string(my_songs::k_progress_key));
    EXPECT_EQ(kept[hash]["score"], 5 * (imported.beats - 1));
}

TEST_F(ImportTest, TheSameAudioIsOfferedAgainEvenRetagged) {
    const song_import::Result first = import(k_eval / "ballad70.mp3");
    ASSERT_EQ(first.outcome, song_import::Outcome::Imported);
    // files() sorts its names, so two listings can be compared directly whatever order the
    // directory gives them in.
    const auto before = files();

    // The same audio with an ID3v1 tag added at its end.
    std::ifstream in(k_eval / "ballad70.mp3", std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // An ID3v1 tag is exactly the last 128 bytes of a file: "TAG", then the title from byte 3,
    // with zeros for the rest. Each replace must put in as many characters as it takes out (3 for
    // "TAG", 9 for "Slow Song"), or the length changes and the tag no longer starts 128 bytes from
    // the end.
    std::string tag(128, '\0');
    tag.replace(0, 3, "TAG");
    tag.replace(3, 9, "Slow Song");
    fs::create_directories(dir / "in");
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the import reads them.
    std::ofstream(dir / "in" / "retagged.mp3", std::ios::binary) << bytes << tag;

    const song_import::Result again = import(dir / "in" / "retagged.mp3");
    EXPECT_EQ(again.outcome, song_import::Outcome::AlreadyImported);
    EXPECT_EQ(again.song, first.song);
    EXPECT_NE(again.message.find(std::to_string(first.song)), std::string::npos) << again.message;
    EXPECT_EQ(files(), before);
}

TEST_F(ImportTest, ASongWhoseFilesWereTakenAwayGetsThemBackUnderItsNumber) {
    ASSERT_EQ(import(k_eval / "ballad70.mp3").outcome, song_import::Outcome::Imported);
    const song_import::Result second = import(k_eval / "folk84.mp3");
    ASSERT_EQ(second.outcome, song_import::Outcome::Imported);
    // Only the MP3 goes; the list entry and the text files stay. The next import must therefore
    // look at the files as well as the list to answer Imported and not AlreadyImported.
    fs::remove(songs() / (second.nameid + ".mp3"));

    const song_import::Result again = import(k_eval / "folk84.mp3");
    EXPECT_EQ(again.outcome, song_import::Outcome::Imported) << again.message;
    EXPECT_EQ(again.song, second.song);
    EXPECT_TRUE(fs::exists(songs() / (second.nameid + ".mp3")));
    // Still two entries: the restored song took its old one back and no third was added.
    EXPECT_EQ(my_songs::read_list(songs()).size(), 2u);
}

TEST_F(ImportTest, TitleAndArtistComeFromTheCommandLineThenTheTagsThenTheFileName) {
    const fs::path tagged = tagged_copy(k_eval / "folk84.mp3", dir / "in" / "track01.mp3", "Lotus Rain", "Thu Ha");
    // A different recording from the first, since the same audio under new tags would come back as
    // AlreadyImported.
    const fs::path tagged_too =
        tagged_copy(k_eval / "ballad70.mp3", dir / "in" / "track02.mp3", "Tagged Title", "Tagged Artist");
    struct Case {
        const char* name;
        song_import::Request request;
        const char* title;
        const char* artist;
    };
    const Case cases[] = {
        {"tags", {tagged, {}, {}}, "Lotus Rain", "Thu Ha"},
        {"command line over tags", {tagged_too, "River Song", "The Lotus"}, "River Song", "The Lotus"},
        {"file name", {k_eval / "edm128.mp3", {}, {}}, "edm128", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Calls the importer directly because import() always leaves the title and artist of the
        // request empty.
        const song_import::Result r = song_import::import_file(c.request, songs());
        ASSERT_EQ(r.outcome, song_import::Outcome::Imported) << r.message;
        const auto list = my_songs::read_list(songs());
        // The cases share one folder, and the newest song is the last in the list.
        EXPECT_EQ(list.back().title, c.title);
        EXPECT_EQ(list.back().artist, c.artist);
    }
}

TEST_F(ImportTest, WhatCannotBePlayedAddsNothing) {
    fs::create_directories(dir / "in");
    // The name ends in .mp3 but the content is text, so the extension alone must not be enough to
    // get in.
    std::ofstream(dir / "in" / "notes.mp3") << "just some text, not audio\n";
    struct Case {
        const char* name;
        fs::path file;
        const char* says;
    };
    const Case cases[] = {
        {"not a song file", dir / "in" / "notes.mp3", "not a song file"},
        {"no such file", dir / "in" / "missing.mp3", "no such file"},
        {"shorter than 20 s", fs::path(TUMBLEROO_TEST_DATA) / "tone_1s.mp3", "too short"},
        {"silence", k_eval / "unplayable" / "silence.mp3", "silent"},
        {"a drone without onsets", k_eval / "unplayable" / "drone.mp3", "No steady beat"},
        {"clicks at random", k_eval / "unplayable" / "irregular.mp3", "No steady beat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const song_import::Result r = import(c.file);
        EXPECT_EQ(r.outcome, song_import::Outcome::Refused);
        EXPECT_NE(r.message.find(c.says), std::string::npos) << r.message;
        // files() is empty both when the songs folder is missing and when it holds nothing, so
        // either is accepted here.
        EXPECT_TRUE(files().empty());
    }
}

TEST_F(ImportTest, AnUnwritableDataFolderAddsNothing) {
    // The songs folder cannot be made: a file stands where it would go.
    fs::create_directories(dir);
    // SetUp only names and clears `dir`, so it has to be created first; otherwise this write would
    // fail silently and nothing would block the folder.
    std::ofstream(songs()) << "in the way";
    const song_import::Result r = import(k_eval / "ballad70.mp3");
    EXPECT_EQ(r.outcome, song_import::Outcome::Refused);
    EXPECT_NE(r.message.find("not writable"), std::string::npos) << r.message;
    EXPECT_TRUE(fs::is_regular_file(songs()));

    // A list file that cannot be replaced: the song's files are taken back out.
    fs::remove(songs());
    fs::create_directories(songs() / my_songs::k_list_file);  // a folder where the list should be
    const song_import::Result blocked = import(k_eval / "ballad70.mp3");
    EXPECT_EQ(blocked.outcome, song_import::Outcome::Refused);
    // files() lists folders as well as files, so the blocking folder is the one name expected.
    EXPECT_EQ(files(), (std::vector<fs::path>{my_songs::k_list_file}));
}

TEST_F(ImportTest, AListThatNamesFilesOutsideTheSongsFolderIsNotFollowed) {
    fs::create_directories(songs());
    std::ofstream(songs() / my_songs::k_list_file)
        << R"([{"hash":"1","Nameid":"../../etc/passwd","title":"x"},{"hash":"2","Nameid":"ok_song","title":"y"}])";
    // The entry whose Nameid climbs out of the folder is dropped alone; the good one after it is
    // still read.
    const auto list = my_songs::read_list(songs());
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].Nameid, "ok_song");
}

}  // namespace
