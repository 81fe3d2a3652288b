// Command-line parsing with CLI11, and the checks of what the command line asks against the game's content.
#include "app/app_options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

#include <CLI/CLI.hpp>
#include <fcntl.h>
#include <fmt/format.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include "data/catalogue.h"
#include "data/database.h"
#include "data/my_songs.h"
#include "engine/platform/paths.h"
#include "engine/io/asset_loader.h"
#include "engine/io/prefs.h"
#include "data/beat_map.h"

namespace {

// Numbers are plain decimal: "0x2", "0b10", "010" read as octal by some tools, "1e3" for a count, "nan" or
// "inf" all mean something the player did not intend, so they are refused rather than guessed at.
template <class Int>
Int decimal_integer(const std::string& option, const std::string& text, Int lo, Int hi) {
    Int value{};
    const char* first = text.data();
    const char* last = first + text.size();
    // from_chars stops at the first character it cannot use and takes a leading minus for signed
    // types. This test turns both away early: "-5" is refused here as not a whole decimal number
    // and never reaches the range check. Leading zeros pass, and base 10 reads "010" as 10.
    const bool digits_only = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
    auto [end, ec] = std::from_chars(first, last, value, 10);
    // A number too big for Int is refused here too, because from_chars then reports an error and
    // leaves value at 0. For a 32-bit unsigned seed, 4294967295 passes and 4294967296 gets this
    // message instead of the range one.
    if (!digits_only || ec != std::errc() || end != last)
        throw CLI::ValidationError(option, fmt::format("\"{}\" is not a whole decimal number", text));
    if (value < lo || value > hi)
        throw CLI::ValidationError(option, fmt::format("{} is outside {} to {}", text, lo, hi));
    return value;
}

// The counterpart of decimal_integer for offsets, rates and times: the text must be used up whole,
// and lo and hi are both allowed values. A minus sign is let through here, since the two offset
// options go down to -1000.
float decimal_number(const std::string& option, const std::string& text, float lo, float hi) {
    float value = 0.0f;
    const char* first = text.data();
    const char* last = first + text.size();
    // from_chars itself accepts "nan" and "inf", so the permitted characters are checked
    // separately. That check lets "1.2.3" and "5-5" through, but from_chars stops early on them
    // and end != last refuses them.
    const bool plain = !text.empty() && text.find_first_not_of("0123456789.-") == std::string::npos;
    auto [end, ec] = std::from_chars(first, last, value, std::chars_format::fixed);
    if (!plain || ec != std::errc() || end != last || !std::isfinite(value))
        throw CLI::ValidationError(option, fmt::format("\"{}\" is not a finite decimal number", text));
    // The finite check has to come before this one: a NaN compares false with both bounds and
    // would pass as being in range.
    if (value < lo || value > hi)
        throw CLI::ValidationError(option, fmt::format("{} is outside {} to {}", text, lo, hi));
    return value;
}

// True when the summary can go to `path` without harming what is there: a regular file (or a new one in a
// folder we may write), on a real filesystem; an existing file is opened for appending (never cut short), a
// new one is created and removed again. /proc and /sys take an open and then refuse the write.
bool can_write(const std::string& path, std::string& reason) {
    struct stat st {};
    // A failed stat counts as "not there yet". If the real cause is something else, such as a
    // folder that may not be entered, the open below fails and supplies the reason.
    const bool existed = ::stat(path.c_str(), &st) == 0;
    // Devices, pipes and sockets are refused along with folders, so a path like /dev/null is
    // turned down although it could be opened for writing.
    if (existed && !S_ISREG(st.st_mode)) {
        reason = S_ISDIR(st.st_mode) ? "it is a folder" : "it is not a regular file";
        return false;
    }
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // A bare name such as "out.json" has an empty parent path, which statfs would reject, so the
    // current folder stands in for it.
    if (folder.empty()) folder = ".";
    struct statfs fs {};
    // A statfs that fails is no refusal in itself. For a folder that does not exist, the open
    // below reports the system's own words for it.
    if (::statfs(folder.c_str(), &fs) == 0 && (fs.f_type == PROC_SUPER_MAGIC || fs.f_type == SYSFS_MAGIC)) {
        reason = "it is in a system folder that holds no files";
        return false;
    }
    // There is no O_TRUNC, so an existing summary keeps its content while it is being tested.
    // O_NONBLOCK keeps the open from waiting should the path turn out to be a pipe with no reader.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    ::close(fd);
    // Only a file this test has created is removed. The checks that follow in
    // check_against_content can still refuse the command line, and no empty summary file should be
    // left behind then.
    if (!existed) ::unlink(path.c_str());
    return true;
}

// What the options ask of one another, before anything is read.
std::string check_combinations(const AppOptions& o) {
    // The first conflict in this order is the one reported, and an empty string means there is
    // none. With --headless and --calibrate alone, both of which need --autoplay, the message is
    // about --headless.
    if (o.headless && o.screenshot) return "--screenshot: a headless run has no window to take a picture of";
    if (o.screenshot && !o.autoplay)
        return "--screenshot: needs --autoplay (the song time moves only while the autoplayer plays a song)";
    // Importing and removing a song need neither a window nor a player, so they may run headless
    // without the autoplayer.
    if (o.headless && !o.autoplay && !o.import_file && !o.remove_song)
        return "--headless: needs --autoplay (without a window nobody else can play)";
    if (o.calibrate && !o.autoplay)
        return "--calibrate: needs --autoplay (the autoplayer taps along; a player opens SYNC on the menu)";
    if (o.decline && !o.miss) return "--decline: needs --miss K (there is no revival to decline without a miss)";
    if (o.remove_song && (o.import_file || o.autoplay))
        return std::string("--remove-song: removes a song and quits; it cannot go with ") +
               (o.import_file ? "--import" : "--autoplay");
    if (!o.import_file && (o.title || o.artist))
        return std::string(o.title ? "--title" : "--artist") + ": only names a song imported with --import";
    return {};
}

// The ball the autoplayer is to choose: in the shop, and owned or within the player's reach.
std::string check_ball(const AppOptions& o, const std::filesystem::path& data_dir) {
    const std::vector<baseCharacter> balls =
        catalogue::read_balls(catalogue::catalogue_path() + "/" + catalogue::k_balls_file);
    // The caller must have made sure that --ball was given, as the optional is read here without a
    // test.
    const int b = *o.ball;
    // The sign is tested before the cast, which would turn a negative number into a huge index. In
    // the message the size becomes a long before 1 is taken away, so an empty shop does not print
    // a wrapped-around number.
    if (b < 0 || static_cast<std::size_t>(b) >= balls.size())
        return fmt::format("--ball: the shop has {} balls (0 to {}); there is no ball {}", balls.size(),
                           static_cast<long>(balls.size()) - 1, b);
    const baseCharacter& ball = balls[static_cast<std::size_t>(b)];
    // The record as the game will load it; an unreadable one is replaced by a new record, so read as new.
    DataConfig record;
    // Without --data-dir the record stays a new one, and the ball is judged by what a new player
    // owns and can pay.
    if (o.data_dir) {
        const engine::Prefs prefs(data_dir);
        if (auto stored = database::parse_record(prefs.get_string(database::k_record_key))) record = *stored;
    }
    const auto& owned = record.dataNV;
    // The record can hold fewer balls than the shop. With 3 balls stored, ball 5 has no entry, so
    // the catalogue decides: lock type 0 means it is free from the start.
    const bool unlocked = static_cast<std::size_t>(b) < owned.size() ? owned[static_cast<std::size_t>(b)].Unlock
                                                                     : ball.lockType == 0;
    if (unlocked) return {};
    // A balance equal to the price is enough: a ball of 100 diamonds is refused at 99 and accepted
    // at 100.
    if (ball.lockType == 2 && ball.price > record.diamond)
        return fmt::format("--ball: ball {} costs {} diamonds and the player has {}", b, ball.price, record.diamond);
    if (ball.lockType == 1 && !o.ads)
        return fmt::format("--ball: ball {} unlocks by a video, and --ads off shows none", b);
    return {};
}

// The player's song `song` as listed in `folder`, or nothing and the reason for `option`.
std::optional<my_songs::Entry> own_song(const std::filesystem::path& folder, const char* option, int song,
                                        std::string& problem) {
    const std::vector<my_songs::Entry> own = my_songs::read_list(folder);
    if (own.empty()) {
        // problem is filled in whenever nothing is returned and left alone when the song is found.
        // The --remove-song check relies on this and looks at nothing but the text.
        problem = fmt::format("{}: there is no song {}: no songs of your own are imported yet (--import FILE adds "
                              "one)", option, song);
        return std::nullopt;
    }
    const auto it = std::find_if(own.begin(), own.end(), [&](const my_songs::Entry& e) { return e.song == song; });
    if (it != own.end()) return *it;
    std::string numbers;
    // The message stays readable for a long list: with 25 imported songs it names the first 20 and
    // ends in ", ...".
    for (std::size_t i = 0; i < own.size() && i < 20; ++i) numbers += (i == 0 ? "" : ", ") + std::to_string(own[i].song);
    if (own.size() > 20) numbers += ", ...";
    problem = fmt::format("{}: {} of your own songs are imported ({}); there is no song {}", option, own.size(),
                          numbers, song);
    return std::nullopt;
}

}  // namespace

// Printed at the foot of --help. Nothing here ties these numbers to constants such as
// k_exit_refused, so a change to one has to be made in the other as well.
const char* const k_exit_codes_text =
    "Exit codes:\n"
    "  0  done: the song played to its results, the song was imported or removed, --help, --version\n"
    "  1  the run did not finish what it was asked (its error line says why): the autoplayer stopped,\n"
    "     the progress or the summary could not be written, the import was turned down, the list could\n"
    "     not be rewritten for --remove-song\n"
    "  2  the command line was refused before anything started (its one line says why)\n"
    "  3  the machine lacks what the run needs: a display for the window, the Java side for --java jni\n"
    "  4  --import: that audio is imported already (nothing added; the JSON line names the song)\n";

// The parser is built once (the fuzzer reads many command lines): its options write into `o` and the choice
// strings, which read() resets before each parse.
struct CommandLine::Parser {
    // The options registered on cli keep references to o and to the strings below, so a Parser
    // must stay at one address for its whole life. CommandLine holds it through a unique_ptr for
    // that reason, and read() assigns new values to the members in place.
    CLI::App cli{"Tumbleroo: a ball hops along a track of tiles, one per beat of the song. Drag sideways to steer."};
    AppOptions o;
    // These hold the chosen words until read() turns them into fields of o. An empty java means
    // the option was not given, which differs from either of its two words.
    std::string ads = "on", java, services = "on", vsync = "on";
    Parser();
};

// Registers the options once. Their callbacks run later, during cli.parse() in read(), and outlive
// this constructor, so they may refer to members of Parser but not to its local variables.
CommandLine::Parser::Parser() {
    cli.set_version_flag("--version", std::string("tumbleroo ") + TUMBLEROO_VERSION);
    cli.footer(std::string("Without a display (DISPLAY and WAYLAND_DISPLAY unset) --autoplay runs headless; SDL's "
                           "invisible offscreen window opens only with SDL_VIDEODRIVER=offscreen.\n\n") +
               k_exit_codes_text);
    // Every option names its values and shows its default; the values are checked in our own words.
    auto number = [&](const char* name, auto apply, const char* type, const std::string& fallback, const char* help) {
        // Asking CLI11 for a plain string hands the raw text to apply, so decimal_integer and
        // decimal_number judge it instead of CLI11's own conversion. The ValidationError they
        // throw is a ParseError, which read() catches.
        CLI::Option* opt = cli.add_option_function<std::string>(name, apply, help)->type_name(type);
        // This sets only the text shown in the help. The value used when the option is absent is
        // the one AppOptions starts with, so the two must be kept equal by hand. An empty fallback
        // shows no default.
        if (!fallback.empty()) opt->default_str(fallback);
        return opt;
    };
    auto choice = [&](const char* name, std::string& value, const char* values, const char* help) {
        const std::string allowed = values;
        return cli
            .add_option_function<std::string>(
                name,
                [&value, name, allowed](const std::string& v) {
                    // The bars around both texts make the search match whole words: "of" becomes
                    // "|of|", which is not found in "|on|off|".
                    if (("|" + allowed + "|").find("|" + v + "|") == std::string::npos || v.empty())
                        throw CLI::ValidationError(name, fmt::format("\"{}\" is not one of {}", v, allowed));
                    value = v;
                },
                help)
            ->type_name(values)
            ->default_str(value);
    };
    cli.add_flag("--headless", o.headless, "no window and no sound card: fixed time step, virtual audio clock");
    cli.add_flag("--autoplay", o.autoplay,
                 "the built-in autoplayer plays through touch input; without --data-dir it plays in a fresh folder "
                 "of its own (it says which), never in your progress");
    number("--song", [&](const std::string& s) { o.song = decimal_integer("--song", s, 0, 1'000'000); }, "N", "0",
           "the song the autoplayer plays: the catalogue's 0, 1, ...; your own songs 1000, 1001, ...");
    number("--miss", [&](const std::string& s) { o.miss = decimal_integer("--miss", s, 0, 100'000'000); }, "K", "",
           "the autoplayer steers away from tile K once, then watches the revival video");
    cli.add_flag("--decline", o.decline, "with --miss: decline the revival video instead");
    number("--ball", [&](const std::string& s) { o.ball = decimal_integer("--ball", s, 0, 1'000'000); }, "B", "",
           "the autoplayer first buys (or unlocks) and chooses ball B in the shop; refused when the player "
           "cannot afford it");
    number("--seed",
           [&](const std::string& s) { o.seed = decimal_integer<unsigned>("--seed", s, 0u, UINT32_MAX); }, "S", "",
           "seed of the random source (tile offsets, colour schemes); default: 1 headless, fresh in a window");
    // The default folder is shown in the help, but o.data_dir stays empty unless the option is
    // given. Later checks need that difference: a song of the player's own is refused for the
    // autoplayer when no folder was named.
    number("--data-dir", [&](const std::string& d) { o.data_dir = d; }, "DIR", engine::data_dir().string(),
           "folder of the player's progress");
    number("--fps", [&](const std::string& s) { o.fps = decimal_number("--fps", s, 5.0f, 1000.0f); }, "F", "50",
           "frames per second of the headless clock (5 to 1000)");
    choice("--ads", ads, "on|off", "on: simulated ads; off: no video is ready, every interstitial fails");
    choice("--java", java, "jni|simulated",
           "jni: the services library in the real Java VM (exit 3 when it cannot start); simulated: the C++ "
           "one; default: the VM when it starts, else the simulated one");
    choice("--services", services, "on|silent", "on: the services library answers; silent: it never finishes starting");
    number("--screenshot", [&](const std::string& f) { o.screenshot = f; }, "FILE", "",
           "with --autoplay, in a window: write a PNG of the window at --at seconds of song time, then quit");
    // The upper limit only keeps the number sensible. Whether the song lasts that long is known
    // once its beat map is read, in check_against_content.
    number("--at", [&](const std::string& s) { o.screenshot_at = decimal_number("--at", s, 0.0f, 1e6f); }, "S",
           "8", "song time of the screenshot, seconds");
    number("--width", [&](const std::string& s) { o.width = decimal_integer("--width", s, 180, 4000); }, "W", "540",
           "window width at start (180 to 4000)");
    number("--height", [&](const std::string& s) { o.height = decimal_integer("--height", s, 320, 4000); }, "H",
           "960", "window height at start (320 to 4000)");
    number("--summary", [&](const std::string& f) { o.summary_file = f; }, "FILE", "",
           "also write the autoplay summary line to this file");
    number("--import", [&](const std::string& f) { o.import_file = f; }, "FILE", "",
           "import a song (MP3, Ogg Vorbis, FLAC, WAV, M4A/AAC) into your own songs (prints one JSON line), then "
           "quit");
    number("--remove-song",
           [&](const std::string& s) {
               // The lower limit keeps catalogue songs out of reach: a number below
               // my_songs::k_first_song is refused while parsing, before the list of imported
               // songs is read.
               o.remove_song = decimal_integer("--remove-song", s, my_songs::k_first_song, 100'000'000);
           },
           "N", "", "remove your own song N (its files and its entry; prints one JSON line), then quit");
    number("--title", [&](const std::string& t) { o.title = t; }, "T", "",
           "with --import: the song's title (default: its tags, then the file name)");
    number("--artist", [&](const std::string& a) { o.artist = a; }, "A", "",
           "with --import: the song's artist (default: its tags)");
    choice("--vsync", vsync, "on|off", "on: the window presents at the display's rate where it can; off: at the "
                                       "game's target rate");
    // CLI11 uses this when read() passes a refusal to cli.exit(), so a wrong option yields its
    // message and a pointer to the help instead of the whole help text.
    cli.failure_message([](const CLI::App*, const CLI::Error& e) {
        return std::string(e.what()) + " (--help lists the options)\n";
    });
    number("--audio-offset-ms",
           [&](const std::string& s) { o.audio_offset_ms = decimal_number("--audio-offset-ms", s, -1000.0f, 1000.0f); },
           "A", "", "for this run: how much later than the song clock you hear the music, -1000 to 1000 (default: "
           "the calibrated offset)");
    number("--visual-offset-ms",
           [&](const std::string& s) { o.visual_offset_ms = decimal_number("--visual-offset-ms", s, -1000.0f, 1000.0f); },
           "V", "", "for this run: how much later than its presentation you see a frame, -1000 to 1000 (default: "
           "the calibrated offset)");
    number("--simulate-latency-ms",
           [&](const std::string& s) { o.simulate_latency_ms = decimal_number("--simulate-latency-ms", s, 0.0f, 1000.0f); },
           "L", "0", "headless: the virtual sound card plays this long after the clock, without saying so");
    cli.add_flag("--calibrate", o.calibrate,
                 "with --autoplay: open the sync screen, tap along the clicks and print the audio offset found");
}

CommandLine::CommandLine() : m_parser(std::make_unique<Parser>()) {}
// The destructor is defined here because unique_ptr can only delete a complete type, and Parser is
// completed in this file.
CommandLine::~CommandLine() = default;

// Reads one command line without looking at the game's content; it may be called again on the same
// object. exit_code is written only when nothing is returned, so a caller should not read it after
// a success.
std::optional<AppOptions> CommandLine::read(int argc, char** argv, int& exit_code) {
    Parser& p = *m_parser;
    // CLI11 writes only the options it meets, so values of an earlier call would otherwise live
    // on: after a line with "--miss 5", a line with only "--autoplay" would still carry the miss.
    // The strings need the same reset.
    p.o = AppOptions{};
    p.ads = p.services = p.vsync = "on";
    p.java.clear();
    p.cli.clear();
    AppOptions& o = p.o;
    try {
        p.cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help and --version end well; every refusal of CLI11's own has the one code of a refused line.
        exit_code = p.cli.exit(e) == 0 ? k_exit_ok : k_exit_refused;
        return std::nullopt;
    }
    o.ads = p.ads == "on";
    // When --java is absent neither comparison holds, and o.java keeps the value AppOptions gives
    // it.
    if (p.java == "jni") o.java = JavaChoice::Jni;
    if (p.java == "simulated") o.java = JavaChoice::Simulated;
    o.services_answer = p.services == "on";
    o.vsync = p.vsync == "on";
    // The combinations are checked after the whole line is read, so the order of options does not
    // matter: "--decline --miss 4" passes just as "--miss 4 --decline" does.
    if (const std::string problem = check_combinations(o); !problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        exit_code = k_exit_refused;
        return std::nullopt;
    }
    return o;
}

std::optional<AppOptions> read_command_line(int argc, char** argv, int& exit_code) {
    // The parser lasts for this one call, and the options are copied out before it goes. A caller
    // with many lines to read keeps a CommandLine instead, which saves building the options again.
    return CommandLine().read(argc, argv, exit_code);
}

// Checks the options against the disk: the summary path, the catalogues, the imported songs and,
// where needed, one beat map. It returns the first problem as a line ready to print, or an empty
// string. The order matters, since the import and removal branches return before the checks on the
// song.
std::string check_against_content(const AppOptions& o) {
    if (o.summary_file) {
        std::string reason;
        if (!can_write(*o.summary_file, reason))
            return fmt::format("--summary: cannot write {} ({})", *o.summary_file, reason);
    }
    if (o.import_file) return {};  // an import plays nothing
    const std::vector<baseSong> songs =
        catalogue::read_songs(catalogue::catalogue_path() + "/" + catalogue::k_songs_file);
    // The player's own songs are numbered from my_songs::k_first_song, listed in the data folder.
    const std::filesystem::path data_dir = o.data_dir ? std::filesystem::path(*o.data_dir) : engine::data_dir();
    const std::filesystem::path own_folder = data_dir / my_songs::k_folder;
    if (o.ball)
        if (std::string problem = check_ball(o, data_dir); !problem.empty()) return problem;
    std::string file;
    if (o.remove_song) {
        std::string problem;
        // The entry itself is not needed. When the song is listed, problem stays empty, and
        // returning it means the removal may go ahead.
        own_song(own_folder, "--remove-song", *o.remove_song, problem);
        return problem;
    }
    // The number alone tells which list a song belongs to: from my_songs::k_first_song upwards it
    // is looked up by its number among the imported songs, below that it is an index into the
    // catalogue.
    if (o.song >= my_songs::k_first_song) {
        // The autoplayer's fresh folder has none of them.
        if (o.autoplay && !o.data_dir)
            return fmt::format("--song: song {} is one of your own songs: give --data-dir with it (without one the "
                               "autoplayer plays in a fresh folder)", o.song);
        std::string problem;
        const std::optional<my_songs::Entry> entry = own_song(own_folder, "--song", o.song, problem);
        if (!entry) return problem;
        // For a plain run it is enough that the song is listed. Its beats are needed only to check
        // a tile number or a screenshot time.
        if (!o.miss && !o.screenshot) return {};
        file = (own_folder / (entry->Nameid + ".txt")).string();
    } else {
        if (o.song < 0 || static_cast<std::size_t>(o.song) >= songs.size())
            return fmt::format("--song: the catalogue has {} songs (0 to {}); there is no song {}", songs.size(),
                               static_cast<long>(songs.size()) - 1, o.song);
        // Only what needs the song's beats reads its map: the game reads it again when it plays.
        if (!o.miss && !o.screenshot) return {};
        const baseSong& song = songs[static_cast<std::size_t>(o.song)];
        if (song.Nameid.empty()) return fmt::format("--song: song {} has no usable file name", o.song);
        file = engine::streaming_assets_path() + "/" + song.Nameid + ".txt";
    }
    std::ifstream in(file, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A file that cannot be opened sets the fail bit without the end bit and is refused here. An
    // empty file gets past this line and is left to parse_beat_map.
    if (!in && !in.eof()) return fmt::format("--song: cannot read the beat map {}", file);
    // Only the file's name is passed on, so an error in the map names the file without its
    // folders.
    const BeatMap map = parse_beat_map(text, std::filesystem::path(file).filename().string());
    if (!map.ok()) return "--song: " + map.error;
    // Tiles count from 0, one per beat: with 200 beats the last is tile 199, and --miss 200 is
    // refused. The subtraction and the back() below rely on an accepted map having at least one
    // beat.
    if (o.miss && static_cast<std::size_t>(*o.miss) >= map.times.size())
        return fmt::format("--miss: song {} has {} beats (tiles 0 to {}); there is no tile {}", o.song,
                           map.times.size(), map.times.size() - 1, *o.miss);
    // A time equal to the last beat is still accepted. The default time is checked as well, so
    // --screenshot without --at can be refused on a very short song.
    if (o.screenshot && o.screenshot_at > map.times.back())
        return fmt::format("--at: song {} ends at {} s; {} s never comes", o.song, map.times.back(), o.screenshot_at);
    return {};
}

// Runs both stages, the syntax first and then the content. read_command_line has already printed
// its refusal and set exit_code, so the first return adds nothing; a refusal by the content is
// printed here and ends with the same code.
std::optional<AppOptions> parse_options(int argc, char** argv, int& exit_code) {
    auto options = read_command_line(argc, argv, exit_code);
    if (!options) return std::nullopt;
    const std::string problem = check_against_content(*options);
    if (!problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        exit_code = k_exit_refused;
        return std::nullopt;
    }
    return options;
}
