// The beat-map file format: beat times in seconds, separated by white space, one beat per tile.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// A parsed beat map: the times in file order, or an error line naming the file and the position.
struct BeatMap {
    std::vector<float> times;
    std::string error;
    int last_line = 0;  // line of the last beat, for errors found later (the audio is shorter than the map)
    bool ok() const { return error.empty(); }
};

// Reads a beat map the same way on every device: '.' is the only decimal separator (no regional settings),
// a leading UTF-8 byte-order mark is ignored, and runs of white space (spaces, tabs, line feeds, CR LF line
// ends, blank lines, a final line feed, Unicode spaces) separate beats without making empty beats. A piece
// that is not a finite number, a negative time, a time not later than the one before it (every beat is its
// own tile, landed in order), or a text with no beats at all, is an error; `file_name` is only used in the
// error line.
BeatMap parse_beat_map(std::string_view text, std::string_view file_name);

// Empty when the last beat (time and line, as parsed) lies within the audio (`audio_seconds` long);
// otherwise the error line naming the file and the line. A beat after the end of the audio could never be
// timed: the song's clock stops there.
std::string check_beats_fit_audio(float last_beat, int last_line, double audio_seconds, std::string_view file_name);
