// The import of a song file: read (other formats made into an MP3), refuse what cannot be played, make the beat map, write the files, list it.
#include "data/song_import.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include "beatmap/audio_decode.h"
#include "beatmap/audio_transcode.h"
#include "beatmap/beat_map_maker.h"
#include "data/my_songs.h"
#include "engine/io/json.h"
#include "engine/io/log.h"
#include "engine/io/plain_text.h"

namespace song_import {
namespace {

// Files larger than this are not songs of a length we import (twenty minutes at 320 kbit/s is 48 MB); it also
// bounds the memory of an import, which holds the file while it decodes it.
constexpr std::uintmax_t k_max_bytes = 64ull * 1024 * 1024;

Result refused(std::string message) {
    Result r;
    r.message = std::move(message);
    return r;
}

// Files written under temporary names, renamed into place together, or all removed.
class Staging {
public:
    explicit Staging(std::filesystem::path folder) : m_folder(std::move(folder)) {}
    ~Staging() {
        std::error_code ignored;
        for (const auto& [temp, final_name] : m_files) std::filesystem::remove(temp, ignored);
        for (const auto& done : m_placed)
            if (!m_kept) std::filesystem::remove(done, ignored);
    }
    bool add(const std::string& name, std::string_view bytes, std::string& error) {
        const std::filesystem::path temp = m_folder / ("." + name + ".importing");
        m_files.emplace_back(temp, m_folder / name);
        return my_songs::write_file(temp, bytes, error);
    }
    bool place(std::string& error) {
        for (const auto& [temp, final_name] : m_files) {
            std::error_code ec;
            std::filesystem::rename(temp, final_name, ec);
            if (ec) {
                error = fmt::format("cannot place {}: {}", final_name.string(), ec.message());
                return false;
            }
            m_placed.push_back(final_name);
        }
        m_files.clear();
        return true;
    }
    void keep() { m_kept = true; }

private:
    std::filesystem::path m_folder;
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> m_files;
    std::vector<std::filesystem::path> m_placed;
    bool m_kept = false;
};

Result describe(const my_songs::Entry& e, Outcome outcome) {
    Result r;
    r.outcome = outcome;
    r.song = e.song;
    r.nameid = e.Nameid;
    r.title = e.title;
    r.beats = e.beats;
    r.tempo_bpm = e.tempo_bpm;
    r.seconds = e.seconds;
    return r;
}

}  // namespace

std::string audio_hash(const std::string& bytes) {
    std::size_t begin = 0, end = bytes.size();
    if (end >= 128 && bytes.compare(end - 128, 3, "TAG") == 0) end -= 128;  // ID3v1 at the back
    // ID3v2 at the front: "ID3", version, flags, then a 28-bit size in four 7-bit bytes (+10 header, +10 footer).
    // A size that is not four 7-bit bytes, or that leaves nothing after the tag, is not believed: then the
    // whole file is hashed, so songs that share a broken header never pass for one another. The hash never
    // covers nothing.
    if (end >= 10 && bytes.compare(0, 3, "ID3") == 0) {
        const auto b = [&](std::size_t i) { return static_cast<std::size_t>(static_cast<unsigned char>(bytes[i])); };
        const std::size_t size = (b(6) << 21) | (b(7) << 14) | (b(8) << 7) | b(9);
        const bool footer = (b(5) & 0x10) != 0;
        const bool seven_bit = ((b(6) | b(7) | b(8) | b(9)) & 0x80) == 0;
        const std::size_t audio = 10 + size + (footer ? 10 : 0);
        if (seven_bit && audio < end) begin = audio;
    }
    if (begin >= end) begin = 0, end = bytes.size();  // nothing but tags: they are all there is to tell apart
    // FNV-1a, 64 bits: stable everywhere, and enough to tell one player's songs apart.
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (std::size_t i = begin; i < end; ++i) {
        h ^= static_cast<unsigned char>(bytes[i]);
        h *= 0x100000001b3ull;
    }
    return fmt::format("{:016x}", h);
}

std::string Result::json_line() const {
    nlohmann::ordered_json j;
    j["song"] = song;
    j["nameid"] = nameid;
    j["title"] = title;
    j["beats"] = beats;
    j["tempo_bpm"] = std::round(tempo_bpm * 10.0) / 10.0;
    j["seconds"] = std::round(seconds * 1000.0) / 1000.0;
    return engine::json::dump(j);
}

namespace {

// The reason a file cannot be imported before it is read, or empty when it is a plain file.
std::string file_problem(const std::filesystem::path& file) {
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(file, ec);
    if (status.type() == std::filesystem::file_type::not_found) return "there is no such file";
    if (ec) return ec.message();
    if (status.type() == std::filesystem::file_type::directory) return "it is a folder, not a file";
    if (status.type() != std::filesystem::file_type::regular) return "it is not a plain file";
    return {};
}

// Reads the whole file (one buffer of its size); false with the reason when it cannot.
bool read_bytes(const std::filesystem::path& file, std::uintmax_t size, std::string& bytes, std::string& reason) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    bytes.resize(static_cast<std::size_t>(size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            reason = std::strerror(errno);
            ::close(fd);
            return false;
        }
        if (n == 0) break;  // shorter than it was a moment ago
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    bytes.resize(done);
    return true;
}

// True when the file begins like an MP3 (an ID3 tag or a frame header); other files go to the converter.
bool starts_like_mp3(const std::filesystem::path& file) {
    std::uint8_t head[10] = {};
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return true;  // the MP3 path says why it cannot be read
    const ssize_t n = ::read(fd, head, sizeof head);
    ::close(fd);
    return n <= 0 || beatmap::looks_like_mp3(std::span(head, static_cast<std::size_t>(n)));
}

}  // namespace

Result import_file(const Request& request, const std::filesystem::path& songs_folder,
                   const std::function<void(double)>& progress) {
    // Names from outside are printed: their control characters are shown as escapes, never sent.
    const std::string shown = engine::text::escaped(request.file.filename().string());
    if (const std::string problem = file_problem(request.file); !problem.empty())
        return refused(fmt::format("Cannot import \"{}\": {}.", engine::text::escaped(request.file.string()),
                                   problem));
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(request.file, ec);
    if (ec) return refused(fmt::format("Cannot import \"{}\": {}.", shown, ec.message()));
    const auto too_long = [&](double seconds) {
        return refused(fmt::format("Cannot import \"{}\": the song is {:.0f} minutes long, and songs of up to {:.0f} "
                                   "minutes can be imported.",
                                   shown, seconds / 60.0, beatmap::k_max_song_seconds / 60.0));
    };
    std::string bytes, reason;
    // Other formats are streamed into one MP3, the form the game plays: their size is bounded by their length.
    std::string source_title, source_artist;
    const bool mp3 = starts_like_mp3(request.file);
    if (!mp3) {
        beatmap::TranscodedSong song = beatmap::transcode_to_mp3(
            request.file, [&](double share) { if (progress) progress(share * 0.5); });
        if (song.too_long) return too_long(song.seconds);
        if (!song.ok()) return refused(fmt::format("Cannot import \"{}\": {}.", shown, song.error));
        bytes = std::move(song.mp3);
        source_title = std::move(song.title);
        source_artist = std::move(song.artist);
    } else if (size > k_max_bytes) {
        return refused(fmt::format("Cannot import \"{}\": the file is larger than {} MB.", shown,
                                   k_max_bytes / (1024 * 1024)));
    } else if (!read_bytes(request.file, size, bytes, reason)) {
        return refused(fmt::format("Cannot import \"{}\": the file cannot be read ({}).", shown, reason));
    }
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    // The length from the frame headers, before a single sample is decoded: memory is bounded by the limit.
    if (const double seconds = beatmap::mp3_seconds(std::span(data, bytes.size()));
        seconds > beatmap::k_max_song_seconds)
        return too_long(seconds);

    const std::string hash = audio_hash(bytes);
    // From reading the list to writing it, this import alone works in the songs folder (in any process).
    const my_songs::ListLock lock(songs_folder);
    if (!lock.held())
        return refused(fmt::format("Cannot import \"{}\": the data folder {} is not writable ({}).", shown,
                                   engine::text::escaped(songs_folder.parent_path().string()), lock.error()));
    my_songs::remove_leftovers(songs_folder);
    my_songs::List list = my_songs::read_list_file(songs_folder);
    if (!list.readable)
        return refused(fmt::format("Cannot import \"{}\": the list of your songs in {} cannot be read ({}); it is "
                                   "left as it is.",
                                   shown, engine::text::escaped(songs_folder.string()), list.problem));
    // A listed song whose files were taken away keeps its number and gets its files again.
    std::optional<std::size_t> repair;
    for (std::size_t i = 0; i < list.entries.size(); ++i) {
        const my_songs::Entry& e = list.entries[i];
        if (e.hash != hash) continue;
        if (!std::filesystem::exists(songs_folder / (e.Nameid + ".mp3"), ec) ||
            !std::filesystem::exists(songs_folder / (e.Nameid + ".txt"), ec)) {
            repair = i;
            break;
        }
        Result r = describe(e, Outcome::AlreadyImported);
        r.message = fmt::format("\"{}\" is already imported as \"{}\": play it as song {}.", shown, e.title, r.song);
        return r;
    }

    const auto map_progress = [&](double share) {
        if (progress) progress(mp3 ? share : 0.5 + 0.5 * share);
    };
    const beatmap::MadeBeatMap made = beatmap::make_beat_map(std::span(data, bytes.size()), map_progress);
    if (!made.ok()) return refused(fmt::format("Cannot import \"{}\": {}", shown, made.message));

    my_songs::Entry entry;
    entry.hash = hash;
    entry.Nameid = "my_" + hash;
    entry.song = repair ? list.entries[*repair].song : list.next_song;
    // The first of the given title, the tag and the file name that has something left once cleaned.
    for (const std::string& title : {request.title.value_or(""), made.title, source_title, request.file.stem().string()})
        if (entry.title.empty()) entry.title = my_songs::clean_label(title);
    if (entry.title.empty()) entry.title = fmt::format("Song {}", entry.song);
    entry.artist = my_songs::clean_label(request.artist.value_or(""));
    if (entry.artist.empty()) entry.artist = my_songs::clean_label(made.artist);
    if (entry.artist.empty()) entry.artist = my_songs::clean_label(source_artist);
    entry.seconds = made.seconds;
    entry.tempo_bpm = made.tempo_bpm;
    entry.beats = static_cast<int>(made.hops.size());

    std::filesystem::create_directories(songs_folder, ec);
    if (ec)
        return refused(fmt::format("Cannot import \"{}\": the data folder {} is not writable ({}).", shown,
                                   engine::text::escaped(songs_folder.parent_path().string()), ec.message()));
    std::string error;
    Staging staging(songs_folder);
    const bool written = staging.add(entry.Nameid + ".mp3", bytes, error) &&
                         staging.add(entry.Nameid + ".txt", beatmap::beat_map_text(made.hops), error) &&
                         staging.add(entry.Nameid + ".beats.txt", beatmap::beat_map_text(made.beats), error) &&
                         staging.place(error);
    if (!written) return refused(fmt::format("Cannot import \"{}\": {}.", shown, error));
    if (repair) {
        list.entries[*repair] = entry;
    } else {
        list.entries.push_back(entry);
    }
    // What could not be read is kept in a copy before the list is rewritten without it.
    if (!list.complete && std::filesystem::exists(songs_folder / my_songs::k_list_file, ec)) {
        const std::filesystem::path kept = my_songs::keep_aside(songs_folder, error);
        if (kept.empty())
            return refused(fmt::format("Cannot import \"{}\": the list of your songs cannot be kept aside ({}); it "
                                       "is left as it is.",
                                       shown, error));
        engine::log::warning(fmt::format("My songs: the list as it was is kept as {}", kept.string()));
    }
    // The list last: until it names the song, the files are strays that the next import removes or replaces.
    if (!my_songs::write_list(songs_folder, list.entries, error, list.removed))
        return refused(fmt::format("Cannot import \"{}\": {}.", shown, error));
    staging.keep();
    Result r = describe(entry, Outcome::Imported);
    r.message = fmt::format("Imported \"{}\" as song {}: {} hops at {:.0f} bpm.", entry.title, r.song, r.beats,
                            r.tempo_bpm);
    return r;
}

std::string Removal::json_line() const {
    nlohmann::ordered_json j;
    j["removed"] = song;
    j["nameid"] = nameid;
    j["title"] = title;
    return engine::json::dump(j);
}

Removal remove_song(int song, const std::filesystem::path& songs_folder) {
    Removal r;
    r.song = song;
    const my_songs::ListLock lock(songs_folder);
    if (!lock.held()) {
        r.message = fmt::format("Cannot remove song {}: the data folder {} is not writable ({}).", song,
                                engine::text::escaped(songs_folder.parent_path().string()), lock.error());
        return r;
    }
    my_songs::List list = my_songs::read_list_file(songs_folder);
    if (!list.readable) {
        r.message = fmt::format("Cannot remove song {}: the list of your songs in {} cannot be read ({}); it is left "
                                "as it is.",
                                song, engine::text::escaped(songs_folder.string()), list.problem);
        return r;
    }
    const auto it = std::find_if(list.entries.begin(), list.entries.end(),
                                 [&](const my_songs::Entry& e) { return e.song == song; });
    if (it == list.entries.end()) {
        r.message = fmt::format("Cannot remove song {}: there is no song {} among your {} songs.", song, song,
                                list.entries.size());
        return r;
    }
    r.nameid = it->Nameid;
    r.title = it->title;
    list.entries.erase(it);
    list.removed.push_back(song);
    std::string error;
    if (!list.complete && std::filesystem::exists(songs_folder / my_songs::k_list_file)) {
        const std::filesystem::path kept = my_songs::keep_aside(songs_folder, error);
        if (kept.empty()) {
            r.message = fmt::format("Cannot remove song {}: the list of your songs cannot be kept aside ({}); it is "
                                    "left as it is.",
                                    song, error);
            return r;
        }
        engine::log::warning(fmt::format("My songs: the list as it was is kept as {}", kept.string()));
    }
    // The list first: once it no longer names the song, its files are strays, whatever happens next.
    if (!my_songs::write_list(songs_folder, list.entries, error, list.removed)) {
        r.message = fmt::format("Cannot remove song {}: {}.", song, error);
        return r;
    }
    for (const char* ext : {".mp3", ".txt", ".beats.txt"}) {
        std::error_code ignored;
        std::filesystem::remove(songs_folder / (r.nameid + ext), ignored);
    }
    r.removed = true;
    r.message = fmt::format("Removed \"{}\" (song {}).", r.title, song);
    return r;
}

}  // namespace song_import
