// The evaluation songs of tests/data/eval_songs: their files, known beats and heard note onsets.
#pragma once

#include <cstdint>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace eval_songs {

inline std::string folder() { return std::string(TUMBLEROO_TEST_DATA) + "/eval_songs"; }

inline std::vector<std::uint8_t> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::vector<double> read_times(const std::string& path) {
    std::ifstream in(path);
    std::vector<double> out;
    for (double t; in >> t;) out.push_back(t);
    return out;
}

struct Song {
    std::string name;
    std::vector<double> bpm;  // the tempos it plays at
    bool score = false;       // an excerpt of a human-made score (else a clip composed for the evaluation)
    std::string family;       // the same piece rendered at several tempi share it
    std::vector<double> section_starts;  // seconds: where each stretch of one tempo begins
    std::string mp3() const { return folder() + "/" + name + ".mp3"; }
    std::vector<double> beats() const { return read_times(folder() + "/" + name + ".beats.txt"); }
    std::vector<double> onsets() const { return read_times(folder() + "/" + name + ".onsets.txt"); }
};

inline void PrintTo(const Song& song, std::ostream* os) { *os << song.name; }

inline std::vector<Song> every_song() {
    std::ifstream in(folder() + "/songs.json");
    std::vector<Song> out;
    for (const auto& entry : nlohmann::json::parse(in)) {
        std::vector<double> starts;
        for (const auto& section : entry.value("sections", nlohmann::json::array())) starts.push_back(section[0]);
        out.push_back({entry["name"], entry["bpm"], entry["genre"] == "score", entry.value("family", ""), starts});
    }
    return out;
}

// The clips composed for the evaluation, or the score excerpts.
inline std::vector<Song> all(bool scores = false) {
    std::vector<Song> out;
    for (Song& s : every_song())
        if (s.score == scores) out.push_back(std::move(s));
    return out;
}

}  // namespace eval_songs
