// Runs an import from the command line, without a backend.
#include "app/import_run.h"

#include <cstdio>
#include <string>

#include <unistd.h>

#include "data/my_songs.h"
#include "data/song_import.h"
#include "engine/io/plain_text.h"
#include "engine/platform/paths.h"

// Imports one song file into the player's songs folder, or removes one, and turns the outcome into
// the process exit code. Both paths set the data folder before asking for the songs folder, and
// keep progress and messages on stderr so that stdout carries just the JSON line of a success.
int run_import(const AppOptions& options) {
    if (options.data_dir) engine::set_data_dir(*options.data_dir);
    song_import::Request request;
    request.file = *options.import_file;
    request.title = options.title;
    request.artist = options.artist;
    const std::string name = engine::text::escaped(request.file.filename().string());
    const bool terminal = isatty(fileno(stderr)) != 0;
    // On a terminal -1 lets 0% be drawn; into a file -1 / 25 truncates to 0, so the first line
    // waits for 25% or more.
    int shown = -1;
    auto progress = [&](double share) {
        const int percent = static_cast<int>(share * 100.0);
        // On a terminal one line redrawn in place; into a file a line per quarter.
        if (percent == shown || (!terminal && percent / 25 == shown / 25)) return;
        shown = percent;
        // One mark per 5%: 37% gives 7 marks and 13 spaces, keeping the bar 20 wide.
        const int filled = percent / 5;
        std::fprintf(stderr, "%sImporting %s [%.*s%*s] %3d%%%s", terminal ? "\r" : "", name.c_str(), filled,
                     "####################", 20 - filled, "", percent, terminal ? "" : "\n");
        std::fflush(stderr);
    };
    const song_import::Result result = song_import::import_file(request, my_songs::folder(), progress);
    if (terminal && shown >= 0) std::fputc('\n', stderr);
    std::fprintf(stderr, "%s\n", result.message.c_str());
    if (result.outcome == song_import::Outcome::Refused) return k_exit_failed;
    std::printf("%s\n", result.json_line().c_str());
    // A song already there still prints its JSON line; the exit code tells the two apart.
    return result.outcome == song_import::Outcome::Imported ? k_exit_ok : k_exit_already_imported;
}

// The caller must have set remove_song, which is dereferenced unchecked.
int run_remove(const AppOptions& options) {
    if (options.data_dir) engine::set_data_dir(*options.data_dir);
    const song_import::Removal removal = song_import::remove_song(*options.remove_song, my_songs::folder());
    std::fprintf(stderr, "%s\n", removal.message.c_str());
    if (!removal.removed) return k_exit_failed;
    std::printf("%s\n", removal.json_line().c_str());
    return k_exit_ok;
}
