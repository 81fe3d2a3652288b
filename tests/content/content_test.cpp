// Checks the shipped content: song and ball catalogues, beat maps, song MP3s, pictures and sound effects.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "data/beat_map.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

// Reads the shipped assets from disk and holds them to rules on form, uniqueness, pace and size.
// The helpers at the top turn files into plain values: catalogues into ordered JSON, beat maps
// into checked times, and MP3, PNG and WAV files into the few header facts the tests compare. The
// two fixtures load a catalogue afresh for each test, and the tests follow its entries to the
// files they name. Helpers report bad input through a value (an error text, a false valid or a
// length of 0), so a test must check that before it trusts the rest.
const fs::path k_assets{TUMBLEROO_ASSETS_DIR};

std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Parsed with ordered_json so that the test sees the keys in the order they are written.
ordered_json read_catalogue(const std::string& name) {
    // With exceptions turned off, a missing or malformed file gives a discarded value, which is
    // not an array and so fails in SetUp with a readable message.
    return ordered_json::parse(read_bytes(k_assets / "catalogue" / name), nullptr, false);
}

std::vector<std::string> keys_of(const ordered_json& object) {
    std::vector<std::string> keys;
    for (const auto& item : object.items()) keys.push_back(item.key());
    return keys;
}

// A shipped beat map read by the game's own parser, with what we ask of the files we ship on top of what
// the game accepts: times written with a '.', one per line, single line feeds, none after the last, ascending.
struct ShippedBeatMap {
    // Of use only when error is empty: a failure of the order leaves the times before the bad line
    // in here.
    std::vector<double> times;
    std::string error;  // empty when the text is a well-formed beat map
};

ShippedBeatMap read_shipped_beat_map(std::string_view text, std::string_view name = "beat map") {
    ShippedBeatMap shipped;
    // Runs before the parser, so carriage returns, spaces, commas, signs and a byte-order mark are
    // refused whatever the parser would make of them.
    if (text.find_first_not_of("0123456789.\n") != std::string_view::npos) {
        shipped.error = "a byte other than a digit, '.' or a line feed";
        return shipped;
    }
    // The emptiness test has to come before front() and back(). Empty text passes here and fails
    // further down, since it counts as one line yet holds no time.
    if (text.find("\n\n") != std::string_view::npos || (!text.empty() && (text.front() == '\n' || text.back() == '\n'))) {
        shipped.error = "an empty line";
        return shipped;
    }
    const BeatMap map = parse_beat_map(text, name);
    if (!map.ok()) {
        shipped.error = map.error;
        return shipped;
    }
    // Line feeds only separate, so lines are one more than line feeds: "0.500\n1.250\n2.000" has
    // two, and needs three times and three dots. A whole number such as 5 fails for want of its
    // dot.
    const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    if (map.times.size() != lines || static_cast<std::size_t>(std::count(text.begin(), text.end(), '.')) != lines) {
        shipped.error = "not one decimal time per line";
        return shipped;
    }
    for (std::size_t i = 0; i < map.times.size(); ++i) {
        if (i > 0 && map.times[i] <= map.times[i - 1]) {
            shipped.error = "line " + std::to_string(i + 1) + " does not come after the line before";
            return shipped;
        }
        shipped.times.push_back(static_cast<double>(map.times[i]));
    }
    return shipped;
}

// Length of an MPEG audio layer III stream from its frame headers (an ID3v2 tag in front is skipped).
double mp3_seconds(const std::string& bytes) {
    // Kilobits per second, picked by the header's four-bit index. The zeros at both ends only fill
    // the table, as the loop stops on indices 0 and 15 before looking them up.
    static constexpr std::array<int, 16> k_rate_v1{0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
    static constexpr std::array<int, 16> k_rate_v2{0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
    static constexpr std::array<int, 3> k_sample_rates{44100, 48000, 32000};
    // A plain char may be signed, and 0xFF would then compare as -1.
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
    std::size_t pos = 0;
    if (bytes.size() >= 10 && bytes.compare(0, 3, "ID3") == 0) {
        // The tag's size has seven bits a byte and leaves out its own ten-byte header: size bytes
        // 0, 0, 2, 1 mean 2 * 128 + 1 = 257, so the frames start at 267.
        pos = 10 + ((byte(6) & 0x7F) << 21 | (byte(7) & 0x7F) << 14 | (byte(8) & 0x7F) << 7 | (byte(9) & 0x7F));
    }
    double seconds = 0;
    while (pos + 4 <= bytes.size()) {
        // A frame begins with eleven set bits: the whole first byte and the top three bits of the
        // second.
        if (byte(pos) != 0xFF || (byte(pos + 1) & 0xE0) != 0xE0) break;
        const int version = (byte(pos + 1) >> 3) & 3;  // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
        const int layer = (byte(pos + 1) >> 1) & 3;    // 1: layer III
        const int bitrate_index = byte(pos + 2) >> 4;
        const int rate_index = (byte(pos + 2) >> 2) & 3;
        // These checks also guard the sums below: rate index 3 would read past the three sample
        // rates, and a bitrate of 0 would give a frame length of 0 or 1, so the walk could stand
        // still.
        if (layer != 1 || version == 1 || bitrate_index == 0 || bitrate_index == 15 || rate_index == 3) break;
        const bool mpeg1 = version == 3;
        // MPEG-2 halves the MPEG-1 rate and MPEG-2.5 quarters it: 44100 becomes 22050 or 11025.
        const int sample_rate = k_sample_rates[static_cast<std::size_t>(rate_index)] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
        const int bitrate = (mpeg1 ? k_rate_v1 : k_rate_v2)[static_cast<std::size_t>(bitrate_index)] * 1000;
        const int padding = (byte(pos + 2) >> 1) & 1;
        // The division must round down before the padding byte is added: at 128 kbit/s and 44100
        // Hz, 144 * 128000 / 44100 is 417, or 418 with padding. One byte off and the next header
        // is missed.
        pos += static_cast<std::size_t>((mpeg1 ? 144 : 72) * bitrate / sample_rate + padding);
        seconds += (mpeg1 ? 1152.0 : 576.0) / sample_rate;
    }
    return seconds;
}

struct Png {
    bool valid = false;
    std::uint32_t width = 0, height = 0;
    // Stays -1 until a header has been read, as 0 is a real PNG colour type.
    int colour_type = -1;
};

Png read_png_header(const fs::path& path) {
    const std::string bytes = read_bytes(path);
    Png png;
    // 33 bytes are the 8-byte signature and the whole IHDR chunk (length, kind, 13 bytes of data,
    // checksum), so the fixed offsets read below lie inside the file.
    if (bytes.size() < 33 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || bytes.compare(12, 4, "IHDR") != 0) {
        return png;
    }
    // PNG numbers have their highest byte first: 00 00 02 1C is 540.
    const auto be32 = [&](std::size_t i) {
        std::uint32_t v = 0;
        for (std::size_t k = 0; k < 4; ++k) v = v << 8 | static_cast<std::uint8_t>(bytes[i + k]);
        return v;
    };
    png.valid = true;
    png.width = be32(16);
    png.height = be32(20);
    png.colour_type = static_cast<std::uint8_t>(bytes[25]);
    return png;
}

struct Wav {
    bool valid = false;
    int format = 0, channels = 0, sample_rate = 0, bits = 0;
    std::uint32_t data_bytes = 0;
};

Wav read_wav_header(const fs::path& path) {
    const std::string bytes = read_bytes(path);
    // WAV numbers have their lowest byte first, so the loop starts at the last one: 44 AC 00 00 is
    // 44100.
    const auto le = [&](std::size_t i, int n) {
        std::uint32_t v = 0;
        for (int k = n - 1; k >= 0; --k) v = v << 8 | static_cast<std::uint8_t>(bytes[i + static_cast<std::size_t>(k)]);
        return v;
    };
    Wav wav;
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return wav;
    // Chunks of other kinds may stand between the header and the sound, so the walk goes by each
    // chunk's stated size instead of fixed offsets.
    for (std::size_t pos = 12; pos + 8 <= bytes.size();) {
        const std::string_view kind(bytes.data() + pos, 4);
        const std::uint32_t size = le(pos + 4, 4);
        if (kind == "fmt " && pos + 24 <= bytes.size()) {
            wav.format = static_cast<int>(le(pos + 8, 2));
            wav.channels = static_cast<int>(le(pos + 10, 2));
            wav.sample_rate = static_cast<int>(le(pos + 12, 4));
            wav.bits = static_cast<int>(le(pos + 22, 2));
        } else if (kind == "data") {
            wav.data_bytes = size;
            // Valid only if a format chunk came before the data. A file whose data chunk is not
            // found stays invalid, whatever its format says.
            wav.valid = wav.format != 0;
            break;
        }
        // Chunks start at even offsets: one of 5 bytes takes 8 + 5 + 1 = 14 with its header and
        // filler byte.
        pos += 8 + size + (size & 1);
    }
    return wav;
}

class SongCatalogue : public ::testing::Test {
protected:
    void SetUp() override {
        songs = read_catalogue("songs.json");
        // A fatal failure in SetUp keeps the test body from running, so the tests can loop over
        // the songs without checking the array again.
        ASSERT_TRUE(songs.is_array()) << "assets/catalogue/songs.json must be a JSON array";
        ASSERT_FALSE(songs.empty());
    }
    ordered_json songs;
};

class BallCatalogue : public ::testing::Test {
protected:
    void SetUp() override {
        balls = read_catalogue("balls.json");
        ASSERT_TRUE(balls.is_array()) << "assets/catalogue/balls.json must be a JSON array";
        // An empty catalogue would let the loops over the balls pass without checking anything.
        ASSERT_FALSE(balls.empty());
    }
    ordered_json balls;
};

TEST(BeatMapForm, OnlyNumbersJoinedBySingleLineFeedsAreWellFormed) {
    const struct {
        const char* name;
        std::string_view text;
        bool well_formed;
    } cases[] = {
        {"three ascending times", "0.500\n1.250\n2.000", true},
        {"line feed after the last time", "0.500\n1.250\n", false},
        {"blank line", "0.500\n\n1.250", false},
        {"carriage return line ends", "0.500\r\n1.250", false},
        {"byte-order mark", "\xEF\xBB\xBF" "0.500\n1.250", false},
        {"space separator", "0.500 1.250", false},
        {"equal times", "0.500\n0.500", false},
        {"descending times", "1.250\n0.500", false},
        {"decimal comma", "0,500\n1,250", false},
        {"empty text", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ShippedBeatMap map = read_shipped_beat_map(c.text);
        // Only whether there is an error is compared, so a case may fall to an earlier rule than
        // its name suggests: the space separator is caught by the byte check, not by the count of
        // times.
        EXPECT_EQ(map.error.empty(), c.well_formed) << map.error;
    }
}

TEST_F(SongCatalogue, EntriesHaveExactlyTheSongFieldsInDeclarationOrder) {
    const std::vector<std::string> expected{"nameSong", "nameBand", "id",      "typeUnlock", "priceUnlock", "star",
                                            "score",    "imgCD",    "typeNew", "like",       "Nameid",      "typerSong"};
    for (std::size_t i = 0; i < songs.size(); ++i) {
        SCOPED_TRACE("song " + std::to_string(i));
        const auto& s = songs[i];
        ASSERT_TRUE(s.is_object());
        // Comparing the whole list catches a missing, an added and a misplaced key alike.
        EXPECT_EQ(keys_of(s), expected);
        for (const char* key : {"nameSong", "nameBand", "typeUnlock", "imgCD", "typeNew", "Nameid", "typerSong"}) {
            // The key check must come first: a failed comparison above does not end the test, and
            // [] on a const object needs the key to exist.
            EXPECT_TRUE(s.contains(key) && s[key].is_string()) << key;
        }
        for (const char* key : {"id", "priceUnlock", "star", "score"}) {
            EXPECT_TRUE(s.contains(key) && s[key].is_number_integer()) << key;
        }
        EXPECT_TRUE(s.contains("like") && s["like"].is_boolean());
    }
}

TEST_F(SongCatalogue, IdEqualsPositionAndOnlyTheFirstSongIsFree) {
    for (std::size_t i = 0; i < songs.size(); ++i) {
        const auto& s = songs[i];
        SCOPED_TRACE(s.value("Nameid", "song " + std::to_string(i)));
        // The fallback -1 equals no position, so an entry without an id fails here.
        EXPECT_EQ(s.value("id", -1), static_cast<int>(i));
        // The fallback "?" is neither empty nor a known way to unlock, so a missing field fails
        // for the first song as well as for later ones.
        const std::string unlock = s.value("typeUnlock", "?");
        if (i == 0) {
            EXPECT_EQ(unlock, "");
        } else {
            EXPECT_TRUE(unlock == "diamond" || unlock == "ads") << "typeUnlock '" << unlock << "'";
        }
        if (unlock == "diamond") {
            EXPECT_GT(s.value("priceUnlock", 0), 0);
        }
    }
}

TEST_F(SongCatalogue, EveryGenreTabHasSongsAndNoSongIsOutsideThem) {
    const std::set<std::string> genres{"US", "KPOP", "EDM", "VPOP"};
    std::set<std::string> seen;
    for (const auto& s : songs) {
        SCOPED_TRACE(s.value("Nameid", "?"));
        const std::string genre = s.value("typerSong", "");
        EXPECT_TRUE(genres.count(genre)) << "genre '" << genre << "'";
        seen.insert(genre);
    }
    // The loop catches a song of an unknown genre; this comparison catches the opposite, a genre
    // that no song has.
    EXPECT_EQ(seen, genres);
}

TEST_F(SongCatalogue, NameidsAreUniquePlainFileNames) {
    std::set<std::string> names;
    for (const auto& s : songs) {
        const std::string nameid = s.value("Nameid", "");
        SCOPED_TRACE(nameid);
        // The search below finds nothing wrong in an empty name, so emptiness needs a check of its
        // own.
        EXPECT_FALSE(nameid.empty());
        // The name becomes a path with .txt and .mp3 put behind it. With no dot, slash or capital
        // allowed, it stays inside the songs folder and no two names differ by case alone.
        EXPECT_EQ(nameid.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_-"), std::string::npos);
        EXPECT_TRUE(names.insert(nameid).second) << "Nameid used twice";
    }
}

TEST_F(SongCatalogue, EverySongHasAWellFormedBeatMapThatEndsInsideItsAudio) {
    for (const auto& s : songs) {
        const std::string nameid = s.value("Nameid", "");
        SCOPED_TRACE(nameid);
        const fs::path txt = k_assets / "songs" / (nameid + ".txt");
        const fs::path mp3 = k_assets / "songs" / (nameid + ".mp3");
        ASSERT_TRUE(fs::is_regular_file(txt)) << txt;
        ASSERT_TRUE(fs::is_regular_file(mp3)) << mp3;

        const ShippedBeatMap map = read_shipped_beat_map(read_bytes(txt), nameid);
        // Has to end the test on failure: front() and back() below need at least one time, which a
        // map without error has.
        ASSERT_EQ(map.error, "");
        EXPECT_GE(map.times.size(), 100u);
        EXPECT_GE(map.times.front(), 1.0) << "the ball needs time for its first hop";

        const double length = mp3_seconds(read_bytes(mp3));
        EXPECT_GT(length, 0.0) << "no MPEG audio frames";
        EXPECT_LT(map.times.back(), length) << "the last beat lies past the end of the audio";
    }
}

// The smallest gap between two beats of every beat map; the smallest over the catalogue is the hardest passage.
// The game keeps its beat times as floats, so gaps compare to within 1e-4 s.
double closest_gap(const ShippedBeatMap& map) {
    // A map with a single time has no gap and returns this large value.
    double closest = 1e9;
    for (std::size_t i = 1; i < map.times.size(); ++i) closest = std::min(closest, map.times[i] - map.times[i - 1]);
    return closest;
}

TEST_F(SongCatalogue, EveryBeatMapUsesBothSidewaysRangesOfTheTrackAndNoBeatTooCloseToTheNext) {
    for (const auto& s : songs) {
        const std::string nameid = s.value("Nameid", "");
        SCOPED_TRACE(nameid);
        const ShippedBeatMap map = read_shipped_beat_map(read_bytes(k_assets / "songs" / (nameid + ".txt")), nameid);
        ASSERT_EQ(map.error, "");
        // As the track builder sees the times: parsed to float, compared in double. A beat at most 0.4 s after
        // the one before keeps its tile near the middle; a later one may swing wide.
        int narrow = 0, wide = 0;
        for (std::size_t i = 1; i < map.times.size(); ++i) {
            // Rounding decides gaps of exactly 0.4 s: 1.4 as a float lies just below 1.4, so 1.0
            // to 1.4 counts as narrow, while 2.4 lies just above, so 2.0 to 2.4 counts as wide.
            const double before = static_cast<float>(map.times[i - 1]);
            const double here = static_cast<float>(map.times[i]);
            (before - here >= -0.4 ? narrow : wide) += 1;
        }
        EXPECT_GT(narrow, 0) << "no beat within 0.4 s of the one before";
        EXPECT_GT(wide, 0) << "no beat more than 0.4 s after the one before";
        EXPECT_GE(closest_gap(map), 0.25 - 1e-4) << "two beats too close for a hop";
    }
}

TEST_F(SongCatalogue, EveryGenreHasSixSongsFromAnEasyOneToTheHardestPace) {
    std::map<std::string, std::vector<double>> closest_by_genre;
    for (const auto& s : songs) {
        const ShippedBeatMap map =
            read_shipped_beat_map(read_bytes(k_assets / "songs" / (s.value("Nameid", "") + ".txt")), s.value("Nameid", ""));
        ASSERT_EQ(map.error, "") << s.value("Nameid", "");
        closest_by_genre[s.value("typerSong", "")].push_back(closest_gap(map));
    }
    double hardest = 1e9;
    for (const auto& [genre, closest] : closest_by_genre) {
        SCOPED_TRACE(genre);
        EXPECT_GE(closest.size(), 6u) << "a genre tab of six rows or more";
        // A song is as hard as its closest pair of beats, so the easiest has the largest such gap:
        // of 0.45, 0.30 and 0.25 it is 0.45. Each genre needs an easy song, but one song in the
        // whole catalogue is enough to reach the fastest pace.
        const double easiest = *std::max_element(closest.begin(), closest.end());
        EXPECT_GE(easiest, 0.4 - 1e-4) << "no song whose every gap is 0.4 s or more";
        hardest = std::min(hardest, *std::min_element(closest.begin(), closest.end()));
    }
    EXPECT_LE(hardest, 0.26) << "no song reaches the fastest pace";
}

TEST_F(SongCatalogue, EverySongLastsOneToTwoAndAHalfMinutesAndTheSongsStayUnder40MB) {
    std::uintmax_t bytes = 0;
    for (const auto& s : songs) {
        const std::string nameid = s.value("Nameid", "");
        SCOPED_TRACE(nameid);
        const fs::path mp3 = k_assets / "songs" / (nameid + ".mp3");
        const double length = mp3_seconds(read_bytes(mp3));
        // The scan stops where the frames stop, so a file broken off or damaged early on also
        // shows up as too short.
        EXPECT_GE(length, 60.0);
        EXPECT_LE(length, 150.0);
    }
    // Counts what lies in the folder, not what the catalogue names, so beat maps and leftover
    // files use up the 41943040 bytes too.
    for (const auto& file : fs::directory_iterator(k_assets / "songs")) bytes += file.file_size();
    EXPECT_LT(bytes, 40u * 1024 * 1024);
}

TEST_F(SongCatalogue, EverySongHasADiscPictureOfItsOwn) {
    std::map<std::string, std::string> seen;  // picture bytes -> the song that has them
    for (const auto& s : songs) {
        const std::string nameid = s.value("Nameid", "");
        // The key is the picture's content, so a copy under another name is caught as well. A
        // failed emplace keeps the earlier entry, which is how the message can name the first song
        // with that disc.
        const auto [it, fresh] = seen.emplace(read_bytes(k_assets / s.value("imgCD", "")), nameid);
        EXPECT_TRUE(fresh) << nameid << " shows the same disc as " << it->second;
    }
}

TEST_F(SongCatalogue, EveryDiscPictureIsAPng) {
    for (const auto& s : songs) {
        SCOPED_TRACE(s.value("Nameid", "?"));
        const fs::path picture = k_assets / s.value("imgCD", "");
        ASSERT_TRUE(fs::is_regular_file(picture)) << picture;
        EXPECT_TRUE(read_png_header(picture).valid) << picture;
    }
}

TEST_F(BallCatalogue, EntriesHaveExactlyTheBallFieldsInDeclarationOrder) {
    const std::vector<std::string> expected{"nameCharacter", "charIndex", "price", "lockType", "Spcharacter"};
    for (std::size_t i = 0; i < balls.size(); ++i) {
        SCOPED_TRACE("ball " + std::to_string(i));
        const auto& b = balls[i];
        ASSERT_TRUE(b.is_object());
        EXPECT_EQ(keys_of(b), expected);
        EXPECT_TRUE(b["nameCharacter"].is_string());
        EXPECT_TRUE(b["Spcharacter"].is_string());
        for (const char* key : {"charIndex", "price", "lockType"}) EXPECT_TRUE(b[key].is_number_integer()) << key;
    }
}

TEST_F(BallCatalogue, IndexEqualsPositionTheFirstBallIsOwnedAndBoughtBallsHaveAPrice) {
    for (std::size_t i = 0; i < balls.size(); ++i) {
        const auto& b = balls[i];
        SCOPED_TRACE(b.value("nameCharacter", "ball " + std::to_string(i)));
        EXPECT_EQ(b.value("charIndex", -1), static_cast<int>(i));
        // The fallback -1 fails the range check. Type 0 is open to later balls too, and only type
        // 2 calls for a price.
        const int lock = b.value("lockType", -1);
        EXPECT_TRUE(lock >= 0 && lock <= 2) << "lockType " << lock;
        if (i == 0) {
            EXPECT_EQ(lock, 0);
        }
        if (lock == 2) {
            EXPECT_GT(b.value("price", 0), 0);
        }
    }
}

TEST_F(BallCatalogue, EveryBallPictureIsASquarePngWithTransparency) {
    for (const auto& b : balls) {
        SCOPED_TRACE(b.value("nameCharacter", "?"));
        const fs::path picture = k_assets / b.value("Spcharacter", "");
        ASSERT_TRUE(fs::is_regular_file(picture)) << picture;
        const Png png = read_png_header(picture);
        // A picture that could not be read has width and height 0 and would pass as square, so
        // validity is checked too.
        EXPECT_TRUE(png.valid);
        EXPECT_EQ(png.width, png.height);
        // A palette picture with transparent entries has another colour type and fails here.
        EXPECT_EQ(png.colour_type, 6) << "RGBA expected";
    }
}

TEST(Pictures, BackgroundsAreFourPortraitPicturesAndTheIconExists) {
    for (int i = 0; i < 4; ++i) {
        const fs::path picture = k_assets / "pictures" / "backgrounds" / ("bg" + std::to_string(i) + ".png");
        SCOPED_TRACE(picture.string());
        const Png png = read_png_header(picture);
        ASSERT_TRUE(png.valid);
        // The size must match exactly; another picture of the same 9:16 shape fails.
        EXPECT_EQ(png.width, 540u);
        EXPECT_EQ(png.height, 960u);
    }
    EXPECT_TRUE(read_png_header(k_assets / "pictures" / "icon.png").valid);
}

TEST(Sounds, EffectsAre16BitPcmAt44100Hz) {
    for (const char* name : {"land", "star", "diamond", "finish", "countup", "click"}) {
        SCOPED_TRACE(name);
        const Wav wav = read_wav_header(k_assets / "sounds" / (std::string(name) + ".wav"));
        ASSERT_TRUE(wav.valid);
        // Format 1 is plain integer PCM. A file with the extensible header has another number here
        // and fails even if its samples are 16-bit PCM.
        EXPECT_EQ(wav.format, 1) << "PCM";
        EXPECT_EQ(wav.bits, 16);
        EXPECT_EQ(wav.sample_rate, 44100);
        EXPECT_TRUE(wav.channels == 1 || wav.channels == 2);
        // A header followed by an empty data chunk is valid to the reader, so a soundless effect
        // is only caught here.
        EXPECT_GT(wav.data_bytes, 0u);
    }
}

}  // namespace
