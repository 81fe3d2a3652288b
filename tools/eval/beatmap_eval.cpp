// Scores the beat map maker on the evaluation songs: beat F-measure (+-70 ms, at the best metrical level, section
// by section where the tempo changes) beside aubio's, the beat and hop levels chosen, hops against heard notes.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "beatmap/beat_map_maker.h"
#include "beatmap/evaluation.h"

namespace {

// A file that cannot be opened gives an empty string, not an error. main relies on this to notice
// a missing songs.json, and read_times turns it into an empty list.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Numbers are separated by any white space, and reading ends at the first token that is not a
// number, so only what stands before it is kept.
std::vector<double> read_times(const std::string& path) {
    std::istringstream in(read_file(path));
    std::vector<double> out;
    for (double t; in >> t;) out.push_back(t);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    // beatmap_eval [FOLDER] [--write OUT]: OUT receives each song's tracked beats and hops for a closer look.
    std::string dir = TUMBLEROO_EVAL_SONGS, write_dir;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--write" && i + 1 < argc) {
            write_dir = argv[++i];
        } else {
            dir = a;
        }
    }
    const std::string manifest_text = read_file(dir + "/songs.json");
    // Exit code 2 means there was nothing to score; 1 is kept for songs that scored below the
    // limits.
    if (manifest_text.empty()) {
        std::fprintf(stderr, "beatmap_eval: no songs.json in %s (tools/make_eval_songs makes it)\n", dir.c_str());
        return 2;
    }
    const auto manifest = nlohmann::json::parse(manifest_text);
    std::printf("| song | genre | tests | bpm | tracked bpm | beat level | hop level | hops/s | F | aubio F | hops "
                "| hop to note, max ms | ms |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    bool all_good = true;
    double f_sum = 0.0, aubio_sum = 0.0;
    int songs = 0, aubio_songs = 0;
    for (const auto& song : manifest) {
        const std::string name = song["name"];
        const std::string bytes = read_file(dir + "/" + name + ".mp3");
        // The MP3 is already in memory and the clock is read again before the --write files are
        // made, so ms covers make_beat_map alone, without disk time.
        const auto started = std::chrono::steady_clock::now();
        const beatmap::MadeBeatMap made = beatmap::make_beat_map(
            {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        if (!write_dir.empty()) {
            std::ofstream(write_dir + "/" + name + ".beats.txt") << beatmap::beat_map_text(made.beats);
            std::ofstream(write_dir + "/" + name + ".hops.txt") << beatmap::beat_map_text(made.hops);
        }
        const auto reference = read_times(dir + "/" + name + ".beats.txt");
        const auto onsets = read_times(dir + "/" + name + ".onsets.txt");
        std::vector<double> starts;
        // A song without sections gives an empty list of starts. Only the first element of each
        // section is used, as its start.
        for (const auto& section : song.value("sections", nlohmann::json::array())) starts.push_back(section[0]);
        const double f = beatmap::sectioned_f(made.beats, reference, starts);
        const auto aubio = read_times(dir + "/" + name + ".aubio.txt");
        // -1 marks a song without aubio beats: it prints as "-" and stays out of the aubio mean,
        // where a 0 would pull the mean down.
        const double aubio_f = aubio.empty() ? -1.0 : beatmap::sectioned_f(aubio, reference, starts);
        // Distances are in seconds. With no distances at all worst stays 0 and meets the 50 ms
        // limit below.
        double worst = 0.0;
        for (double d : beatmap::distances_to_nearest(made.hops, onsets)) worst = std::max(worst, d);
        std::string bpm;
        // Several tempos are joined with a slash: [90, 120] prints as 90/120.
        for (const auto& b : song["bpm"]) bpm += (bpm.empty() ? "" : "/") + std::to_string(b.get<int>());
        // Levels against the score's beats: 2 is twice as many, 0.5 every other one.
        const double score_rate = reference.size() > 1
                                      ? (reference.size() - 1) / (reference.back() - reference.front()) : 0.0;
        // Only the level is taken from this match; the F in the table is the sectioned one
        // computed above.
        const double beat_level = beatmap::best_level_f(made.beats, reference).level;
        // n hops enclose n - 1 gaps: 5 hops from 1.0 s to 3.0 s make 4 / 2.0 = 2 per second. Fewer
        // than two have no rate and count as 0, as for the score's beats.
        const double hop_rate = made.hops.size() > 1
                                    ? (made.hops.size() - 1) / (made.hops.back() - made.hops.front()) : 0.0;
        // The temporary strings behind the c_str() calls live until the end of this statement, so
        // they must stay inside the call.
        std::printf("| %s | %s | %s | %s | %.1f | %.2g | %.2f | %.2f | %.3f | %s | %zu | %.1f | %.0f |%s\n",
                    name.c_str(), song["genre"].get<std::string>().c_str(), song["tests"].get<std::string>().c_str(),
                    bpm.c_str(), made.tempo_bpm, beat_level, score_rate > 0 ? hop_rate / score_rate : 0.0, hop_rate,
                    f, aubio_f < 0 ? "-" : std::to_string(aubio_f).substr(0, 5).c_str(), made.hops.size(),
                    worst * 1000.0, ms, made.ok() ? "" : (" " + made.message).c_str());
        f_sum += f;
        ++songs;
        if (aubio_f >= 0) {
            aubio_sum += aubio_f;
            ++aubio_songs;
        }
        // One song below a limit fails the whole run, but the loop goes on so that the table is
        // complete.
        all_good = all_good && made.ok() && f >= 0.85 && worst <= 0.05;
    }
    // An empty manifest gives a mean of 0, which fails the 0.95 limit below. That limit is
    // stricter than the one per song: songs all at 0.90 pass one by one and still fail here.
    const double mean = songs ? f_sum / songs : 0.0;
    std::printf("| mean of %d | | | | | | | | %.3f | %.3f | | | |\n", songs, mean,
                aubio_songs ? aubio_sum / aubio_songs : 0.0);
    all_good = all_good && mean >= 0.95;
    return all_good ? 0 : 1;
}
