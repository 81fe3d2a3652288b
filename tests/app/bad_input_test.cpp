// Hostile or broken input to the whole app, headless: each gives its one clear line, and the player's stored
// progress (18 diamonds) is never lost.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/headless_run.h"
#include "data/catalogue.h"
#include "data/database.h"
#include "engine/io/asset_loader.h"
#include "engine/io/log.h"
#include "engine/io/prefs.h"
#include "engine/io/test_files.h"

namespace {

namespace fs = std::filesystem;
using test_files::write_file;

// Runs the whole app headless on a table of damaged inputs, then checks the error lines and the
// record left in storage. Each case gets its own scratch folder, where its arrange step places the
// files before the autoplayer starts. The asset and catalogue paths are set outside the options,
// so they are reset after each run. The store is then reopened from disk and handed to the case's
// own check.
const std::string k_assets = TUMBLEROO_ASSETS_DIR;

nlohmann::json shipped_songs() { return nlohmann::json::parse(test_files::read_file(k_assets + "/catalogue/songs.json")); }

// The record of a player who has 18 diamonds and three stars on song 0.
nlohmann::json stored_record(int diamonds = 18) {
    nlohmann::json record = {{"diamond", diamonds}, {"allstar", 3}, {"lastSongPlay", 0}};
    record["dataSong"] = nlohmann::json::array();
    // Entries follow the shipped catalogue's order and are all unlocked, so no purchase or video
    // stands between the autoplayer and the song.
    for (const auto& song : shipped_songs())
        record["dataSong"].push_back({{"id", song["id"]}, {"nameSong", song["nameSong"]}, {"star", 0}, {"unlock", true},
                                      {"typersong", song["typerSong"]}});
    // Matches the allstar total of 3 set above, keeping the record consistent.
    record["dataSong"][0]["star"] = 3;
    return record;
}

// One case's folders inside its scratch directory. The songs and catalogue folders exist before
// arrange runs; the data folder is created by write_prefs().
struct Folders {
    fs::path data, songs, catalogue;
};

// One row of the table: `arrange` prepares the files before the run, and `kept` judges the stored
// record and the reopened store after it.
struct BadInput {
    const char* name;
    std::function<void(const Folders&)> arrange;
    const char* error_part;  // in one error line; "" when the run must show none
    bool plays;              // the song still loads and the run reaches the results
    std::function<void(const nlohmann::json& record, const engine::Prefs& stored)> kept;
};

// Supplies song 0's two files, damaged only where asked: an empty beat_map links the shipped one,
// and audio_seconds of 0 links the shipped audio. The file names come from the shipped Nameid,
// even when a case changes the Nameid in its own catalogue.
void song0_files(const Folders& s, const std::string& beat_map, double audio_seconds = 0.0) {
    const std::string nameid = shipped_songs()[0]["Nameid"];
    if (beat_map.empty()) fs::create_symlink(k_assets + "/songs/" + nameid + ".txt", s.songs / (nameid + ".txt"));
    else write_file(s.songs / (nameid + ".txt"), beat_map);
    if (audio_seconds > 0.0) test_files::write_silent_mp3(s.songs / (nameid + ".mp3"), audio_seconds);
    else fs::create_symlink(k_assets + "/songs/" + nameid + ".mp3", s.songs / (nameid + ".mp3"));
}

// The type of `value` matters: a dumped string is stored as text, while a JSON object is stored
// nested as an object. One case below relies on that difference.
void write_prefs(const Folders& s, const nlohmann::json& value) {
    fs::create_directories(s.data);
    write_file(s.data / "prefs.json", nlohmann::json{{"dataconfig", value}}.dump());
}

// Changes the first song only and overwrites the catalogue copy made before arrange ran.
void songs_catalogue_with_nameid(const Folders& s, const std::string& nameid) {
    nlohmann::json songs = shipped_songs();
    songs[0]["Nameid"] = nameid;
    write_file(s.catalogue / "songs.json", songs.dump());
}

// A record without "diamond" reads as -1, so the loss shows up as a failed expectation rather than
// an exception.
void expect_diamonds(const nlohmann::json& record, int diamonds) { EXPECT_EQ(record.value("diamond", -1), diamonds); }

TEST(BadInput, EachGivesItsLineAndKeepsThePlayersRecord) {
    const BadInput cases[] = {
        {"audio shorter than its beat map",
         [](const Folders& s) {
             // Ten seconds of silence stand against the shipped beat map, whose beats run past
             // that point.
             song0_files(s, "", 10.0);
             write_prefs(s, stored_record().dump());
         },
         "lies beyond the end of the audio", false, [](auto& r, auto&) { expect_diamonds(r, 18); }},
        {"a negative beat",
         [](const Folders& s) {
             song0_files(s, "-0.5\n1.0\n1.5");
             write_prefs(s, stored_record().dump());
         },
         "(line 1) at -0.5 s is negative", false, [](auto& r, auto&) { expect_diamonds(r, 18); }},
        {"beats out of order",
         [](const Folders& s) {
             // The third line, 1.5, falls behind the second, 2.0; the expected message counts both
             // lines and beats from 1.
             song0_files(s, "1.0\n2.0\n1.5\n3.0");
             write_prefs(s, stored_record().dump());
         },
         "(line 3) at 1.5 s is not after beat 2", false, [](auto& r, auto&) { expect_diamonds(r, 18); }},
        {"a repeated beat",
         [](const Folders& s) {
             // Equal times are refused too: beats must strictly increase.
             song0_files(s, "1.0\n2.0\n2.0\n3.0");
             write_prefs(s, stored_record().dump());
         },
         "(line 3) at 2 s is not after beat 2", false, [](auto& r, auto&) { expect_diamonds(r, 18); }},
        {"a Nameid leading out of the songs folder",
         [](const Folders& s) {
             song0_files(s, "");
             fs::create_directories(s.songs / ".." / "outside");
             // The target file really exists, so the expected error has to come from checking the
             // name, not from a file that could not be found.
             write_file(s.songs / ".." / "outside" / "evil.txt", "1.0\n2.0");
             songs_catalogue_with_nameid(s, "../outside/evil");
             write_prefs(s, stored_record().dump());
         },
         "Nameid \"../outside/evil\" holds a folder separator", false, [](auto& r, auto&) { expect_diamonds(r, 18); }},
        {"a Nameid cut short by a NUL",
         [](const Folders& s) {
             song0_files(s, "");
             // The explicit length of 17 keeps the NUL after the 16 visible characters; without it
             // the string would end before the NUL.
             songs_catalogue_with_nameid(s, std::string("../../etc/passwd\0", 17));
             write_prefs(s, stored_record().dump());
         },
         "holds a NUL", false, [](auto& r, auto&) { expect_diamonds(r, 18); }},
        {"a songs folder without the song's files",
         [](const Folders& s) { write_prefs(s, stored_record().dump()); }, ".txt: file not found", false,
         [](auto& r, auto&) { expect_diamonds(r, 18); }},
        {"the song's audio without its beat map",
         [](const Folders& s) {
             song0_files(s, "");
             // Removing a symlink deletes only the link, so the shipped beat map stays in place.
             fs::remove(s.songs / (std::string(shipped_songs()[0]["Nameid"]) + ".txt"));
             write_prefs(s, stored_record().dump());
         },
         ".txt", false, [](auto& r, auto&) { expect_diamonds(r, 18); }},
        {"the record stored as a JSON object, not as its text",
         [](const Folders& s) {
             song0_files(s, "");
             // Passes the object itself, without dump(), so the store holds an object where text
             // is expected.
             write_prefs(s, stored_record());
         },
         "is kept under \"dataconfig_backup\"", true,
         [](auto&, const engine::Prefs& stored) {
             // The 18 diamonds are looked for in the backup, not in the main record, which this
             // case leaves unchecked.
             auto backup = nlohmann::json::parse(stored.get_string(database::k_backup_key));
             expect_diamonds(backup, 18);
         }},
        {"the record's diamonds near the largest count",
         [](const Folders& s) {
             song0_files(s, "");
             // A won run adds 4 diamonds, and INT_MAX - 2 + 4 would overflow; the balance is
             // expected to stop at INT_MAX.
             write_prefs(s, stored_record(INT_MAX - 2).dump());
         },
         "", true, [](auto& r, auto&) { expect_diamonds(r, INT_MAX); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test_files::ScratchDir scratch;
        Folders s{scratch / "data", scratch / "assets" / "songs", scratch / "assets" / "catalogue"};
        fs::create_directories(s.songs);
        fs::create_directories(s.catalogue);
        fs::copy_file(k_assets + "/catalogue/songs.json", s.catalogue / "songs.json");
        fs::copy_file(k_assets + "/catalogue/balls.json", s.catalogue / "balls.json");
        c.arrange(s);
        engine::set_streaming_assets_path(s.songs.string());
        catalogue::set_catalogue_path(s.catalogue.string());

        AppOptions options;
        options.headless = options.autoplay = true;
        options.data_dir = s.data.string();
        HeadlessRun run;
        {
            // The capture lives only in this block, while `run` is declared outside so that its
            // results can be checked afterwards.
            test_files::LogCapture log;
            run = run_autoplay_headless(options);
            // One line names the fault; the only other line allowed is the play screen's "Song load fail!".
            int naming = 0;
            for (const auto& line : log.errors) {
                // With an empty error_part the first test is false for every line, so each error
                // must be the play screen's. Calling rfind with position 0 matches only at the
                // start of the line.
                if (*c.error_part && line.find(c.error_part) != std::string::npos) ++naming;
                else EXPECT_EQ(line.rfind("Song load fail!", 0), 0u) << line;
            }
            EXPECT_EQ(naming, *c.error_part ? 1 : 0);
            EXPECT_LE(log.errors.size(), 2u);
        }
        engine::set_streaming_assets_path("");
        catalogue::set_catalogue_path("");
        EXPECT_EQ(run.reached_results, c.plays) << run.stuck_reason;

        engine::Prefs stored(s.data);
        const std::string text = stored.get_string(database::k_record_key);
        // Parsing an empty text would throw. ASSERT leaves the whole test, so the cases after a
        // lost record do not run.
        ASSERT_FALSE(text.empty());
        c.kept(nlohmann::json::parse(text), stored);
    }
}

}  // namespace
