// The command line of the game.
#pragma once

#include <memory>
#include <optional>
#include <string>

// Which services library stands behind the Java bridge: our Java side in the real VM (JNI), or the
// simulated one. Auto takes the VM when it can start.
enum class JavaChoice { Auto, Jni, Simulated };

struct AppOptions {
    bool headless = false;
    bool autoplay = false;
    int song = 0;
    std::optional<int> miss;  // the autoplayer steers away from this tile once
    bool decline = false;     // after a miss: decline the revival video
    std::optional<int> ball;  // the autoplayer buys (if it can) and chooses this ball before playing
    std::optional<unsigned> seed;  // headless runs default to 1; a window plays with a fresh seed
    std::optional<std::string> data_dir;
    float fps = 50.0f;
    bool ads = true;
    JavaChoice java = JavaChoice::Auto;
    bool services_answer = true;  // false: the simulated services library never finishes its start-up
    std::optional<std::string> screenshot;
    float screenshot_at = 8.0f;  // song seconds
    int width = 540;
    int height = 960;
    std::optional<std::string> summary_file;  // also write the autoplay summary here
    std::optional<std::string> import_file;   // import this MP3 into the player's songs, then quit
    std::optional<int> remove_song;           // remove this song of the player's own, then quit
    std::optional<std::string> title;         // for the import: instead of the file's tags
    std::optional<std::string> artist;
    bool vsync = true;  // the window: the display sets the pace where it can; off: the target frame rate
    // For this run instead of the settings file's: how late the player hears the music / sees the picture.
    std::optional<float> audio_offset_ms;
    std::optional<float> visual_offset_ms;
    float simulate_latency_ms = 0.0f;  // headless: the virtual sound card plays this long after the clock
    bool calibrate = false;            // the autoplayer calibrates the sync instead of playing a song
};

// The program's exit codes, one meaning each (--help and the README list them as k_exit_codes_text does).
inline constexpr int k_exit_ok = 0;        // done: played to the results, imported, removed, --help, --version
inline constexpr int k_exit_failed = 1;    // the run did not finish what it was asked (see its error line)
inline constexpr int k_exit_refused = 2;   // the command line asks what cannot be honoured; nothing started
inline constexpr int k_exit_missing = 3;   // the machine lacks what the run needs: a display, the Java side
inline constexpr int k_exit_already_imported = 4;  // --import: that audio is imported already, nothing added
extern const char* const k_exit_codes_text;

// Parses argv and checks it against the game's content (check_against_content); on a bad command line prints
// the reason and returns the exit code in `exit_code` (k_exit_refused; k_exit_ok for --help and --version).
std::optional<AppOptions> parse_options(int argc, char** argv, int& exit_code);

// The syntax alone: numbers are plain decimal and finite, within their ranges.
std::optional<AppOptions> read_command_line(int argc, char** argv, int& exit_code);

// The same with the parser built once, for reading many command lines (the fuzzer).
class CommandLine {
public:
    CommandLine();
    ~CommandLine();
    std::optional<AppOptions> read(int argc, char** argv, int& exit_code);

private:
    struct Parser;
    std::unique_ptr<Parser> m_parser;
};

// Empty when the game can honour the options; else one line saying why not: a song outside the catalogue, a
// song whose beat map does not load (for --miss and --at), a miss beyond the song's tiles, a screenshot time
// after the last beat, a ball outside the shop or one the player's record cannot buy, a summary file that
// cannot be written.
std::string check_against_content(const AppOptions& options);
