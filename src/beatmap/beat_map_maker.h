// The beat map maker: an MP3 in, the tracked beats and the hop map out, the same map for the same file.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "beatmap/hop_map.h"

namespace beatmap {

enum class MakeStatus { Ok, NotMp3, TooShort, Silence, NoSteadyBeat };

struct MadeBeatMap {
    MakeStatus status = MakeStatus::Ok;
    std::string message;        // why it failed, in words for the player; empty when Ok
    std::vector<double> beats;  // the tracked beats, seconds
    std::vector<double> hops;   // the hop map, seconds
    double tempo_bpm = 0.0;
    double seconds = 0.0;       // length of the song
    std::string title;          // ID3 tags, empty when absent
    std::string artist;
    bool ok() const { return status == MakeStatus::Ok; }
};

// Songs shorter than this are turned down: a track needs a few dozen hops to be a game.
inline constexpr double k_min_song_seconds = 20.0;

// `progress` (optional) hears the share of the work done, 0 to 1.
MadeBeatMap make_beat_map(std::span<const std::uint8_t> mp3, const std::function<void(double)>& progress = {},
                          const HopRules& rules = {});

// Times in the game's beat-map form: seconds with three decimals, one per line, no line feed after the last.
std::string beat_map_text(const std::vector<double>& times);

}  // namespace beatmap
